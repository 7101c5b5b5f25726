// restore_fuzz.cpp - any store through velmora --restore: the reader of the manifests and the
// run records, and the undo behind it
//
// The game directory GP2 holds a few small game files, and beside it lie files of the user's
// that no restore may touch. The input is a text up to the first NUL, then NUL-separated pairs
// of a name and its bytes. A text that begins as a run record is RUNS/1/RECORD.TXT and the
// pairs are written under RUNS/1; any other text is the MANIFEST.TXT of a LAST of velmora 1.1,
// the pairs under LAST (a name that would climb out of the game directory is not written; one
// beginning with "@" becomes a symbolic link to a file outside it). After each input: the
// status is 0 or 1; nothing outside the game directory changed; after a refusal the game files
// are as they were, and after a restore every file of the record or manifest holds the state
// it names as before the run. A text that reads as a record reads the same once written again.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup/store.h"
#include "driver/longopts.h"
#include "host/hash.h"
#include "host/path.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

void Check(bool Condition) {
  if (!Condition) std::abort();
}

// Every regular file below Root and its bytes, by path relative to Root; links as their target.
std::map<std::string, std::vector<uint8_t>> Tree(const fs::path &Root) {
  std::map<std::string, std::vector<uint8_t>> Files;
  for (const fs::directory_entry &Entry : fs::recursive_directory_iterator(Root)) {
    const std::string Name = fs::relative(Entry.path(), Root).generic_string();
    if (Entry.is_symlink()) {
      const std::string Target = fs::read_symlink(Entry.path()).string();
      Files[Name] = std::vector<uint8_t>(Target.begin(), Target.end());
    } else if (Entry.is_regular_file()) {
      Files[Name] = ReadWholeFile(Entry.path().string());
    } else {
      Files[Name + "/"] = {};
    }
  }
  return Files;
}

// A name that, written under From, stays inside Root: the harness writes nowhere else.
bool StaysInside(const fs::path &Root, const fs::path &From, const std::string &Name) {
  if (Name.empty() || fs::path(Name).is_absolute()) return false;
  const std::string Within = fs::relative((From / Name).lexically_normal(), Root).generic_string();
  return !Within.empty() && Within != "." && Within.rfind("..", 0) != 0;
}

struct Scene {
  ScratchDir Dir;
  fs::path Root = Dir.Path, Game = Root / "GP2", Bak = Game / BackupFolderName, Last = Bak / "LAST",
           Run = Bak / "RUNS/1";
  std::map<std::string, std::vector<uint8_t>> Pristine, Outside;
  Scene() {
    fs::create_directories(Game / "GAMEJAMS");
    WriteWholeFile((Game / "GP2.EXE").string(), {'e', 'x', 'e'});
    WriteWholeFile((Game / "F1GSTATE.SAV").string(), {'s', 'a', 'v', 0});
    WriteWholeFile((Game / "GAMEJAMS/WILLIAMS.JAM").string(), {'j', 'a', 'm'});
    WriteWholeFile((Root / "OUTSIDE.TXT").string(), {'m', 'i', 'n', 'e'});
    fs::create_directories(Root / "OTHER");
    WriteWholeFile((Root / "OTHER/GP2.EXE").string(), {'o', 't', 'h'});
    Pristine = Tree(Game);
    Outside = OutsideNow();
  }
  std::map<std::string, std::vector<uint8_t>> OutsideNow() const {
    std::map<std::string, std::vector<uint8_t>> Files = Tree(Root);
    for (auto At = Files.begin(); At != Files.end();)
      At = At->first.rfind("GP2/", 0) == 0 || At->first == "GP2/" ? Files.erase(At) : ++At;
    return Files;
  }
  // The game's own files of a tree of Game: the store left out.
  static std::map<std::string, std::vector<uint8_t>>
  GameFiles(std::map<std::string, std::vector<uint8_t>> Files) {
    for (auto At = Files.begin(); At != Files.end();)
      At = At->first.rfind(BackupFolderName, 0) == 0 ? Files.erase(At) : ++At;
    return Files;
  }
  std::map<std::string, std::vector<uint8_t>> GameFilesNow() const { return GameFiles(Tree(Game)); }
  void Reset() {
    fs::remove_all(Game);
    fs::create_directories(Game);
    for (const auto &[Name, Bytes] : Pristine)
      if (Name.back() == '/')
        fs::create_directories(Game / Name);
      else
        WriteWholeFile((Game / Name).string(), Bytes);
    fs::create_directories(Bak / "ORIGINAL");
    const std::string Empty = "VELMORA backup: size, hash, path in the game directory\n";
    WriteWholeFile((Bak / "ORIGINAL" / ManifestName).string(),
                   std::vector<uint8_t>(Empty.begin(), Empty.end()));
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static Scene S;
  S.Reset();
  std::vector<std::string> Parts(1);
  for (size_t i = 0; i < Size; ++i)
    if (Data[i] == 0)
      Parts.emplace_back();
    else
      Parts.back() += static_cast<char>(Data[i]);
  const bool IsRecord = Parts[0].rfind("VELMORA run record", 0) == 0;
  const fs::path Folder = IsRecord ? S.Run : S.Last;
  fs::create_directories(Folder);
  WriteWholeFile((Folder / (IsRecord ? RecordName : ManifestName)).string(),
                 std::vector<uint8_t>(Parts[0].begin(), Parts[0].end()));
  for (size_t k = 1; k + 1 < Parts.size(); k += 2) {
    const bool Link = !Parts[k].empty() && Parts[k][0] == '@';
    const std::string Name = Link ? Parts[k].substr(1) : Parts[k];
    if (Name.size() > 100 || !StaysInside(S.Game, Folder, Name)) continue;
    std::error_code Error;
    fs::create_directories((Folder / Name).parent_path(), Error);
    if (Link)
      fs::create_symlink(S.Root / "OUTSIDE.TXT", Folder / Name, Error);
    else
      try { // a name the input gave twice, or under a file, is simply not written
        WriteWholeFile((Folder / Name).string(),
                       std::vector<uint8_t>(Parts[k + 1].begin(), Parts[k + 1].end()));
      } catch (const std::exception &) {
      }
  }
  const std::map<std::string, std::vector<uint8_t>> Before = Tree(S.Game);

  // What the reader takes, it takes again from its own text.
  RunRecord Read, Again;
  Manifest Kept, KeptAgain;
  std::string Problem;
  const bool Parsed =
      IsRecord ? ParseRecord(Parts[0], Read, Problem) : ParseManifest(Parts[0], Kept, Problem);
  if (Parsed && IsRecord) {
    Check(ParseRecord(RecordText(Read), Again, Problem));
    Check(RecordText(Again) == RecordText(Read));
  }
  if (Parsed && !IsRecord) {
    Check(ParseManifest(ManifestText(Kept), KeptAgain, Problem));
    Check(KeptAgain.Entries.size() == Kept.Entries.size());
  }

  std::string Program = "velmora", Command = "--restore", Game = S.Game.string();
  char *Argv[] = {Program.data(), Command.data(), Game.data(), nullptr};
  const int Status = RunCommandLine(3, Argv);
  Check(Status == 0 || Status == 1);
  Check(S.OutsideNow() == S.Outside);
  if (Status == 1) {
    // The store itself may have changed: its lock made, what looks like a killed run's
    // leftovers removed.
    Check(S.GameFilesNow() == Scene::GameFiles(Before));
    return 0;
  }
  Check(Parsed);
  std::vector<std::pair<std::string, FileState>> States;
  if (IsRecord)
    for (const RecordedFile &File : Read.Files)
      States.emplace_back(File.RelativePath, File.Before);
  else
    for (const ManifestEntry &Entry : Kept.Entries)
      States.emplace_back(Entry.RelativePath, Entry.State);
  for (const auto &[Relative, State] : States) {
    const std::vector<uint8_t> Bytes = ReadWholeFile(PathUnder(Game, Relative));
    Check(static_cast<int64_t>(Bytes.size()) == State.Size);
    Check((State.Hash.size() == 64 ? HostSha256(Bytes) : HostHash128(Bytes.data(), Bytes.size())) ==
          State.Hash);
  }
  return 0;
}
