// restore_fuzz.cpp - any backup folder through velmora --restore
//
// The game directory GP2 holds a few small game files, and beside it lie files of the user's
// that no restore may touch. The input is VELMORA.BAK/LAST: its MANIFEST.TXT up to the first
// NUL, then NUL-separated pairs of a name and its bytes, each written under LAST (a name that
// would climb out of the game directory is not written; one beginning with "@" becomes a
// symbolic link to a file outside it). After each input: the status is 0 or 1; nothing outside
// the game directory changed; after a refusal the game files are as they were, and after a
// restore every file of the manifest matches its size and hash.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "driver/longopts.h"
#include "host/hash.h"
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
  fs::path Root = Dir.Path, Game = Root / "GP2", Last = Game / BackupFolderName / "LAST";
  std::map<std::string, std::vector<uint8_t>> GameFiles, Outside;
  Scene() {
    fs::create_directories(Game / "GAMEJAMS");
    WriteWholeFile((Game / "GP2.EXE").string(), {'e', 'x', 'e'});
    WriteWholeFile((Game / "F1GSTATE.SAV").string(), {'s', 'a', 'v', 0});
    WriteWholeFile((Game / "GAMEJAMS/WILLIAMS.JAM").string(), {'j', 'a', 'm'});
    WriteWholeFile((Root / "OUTSIDE.TXT").string(), {'m', 'i', 'n', 'e'});
    fs::create_directories(Root / "OTHER");
    WriteWholeFile((Root / "OTHER/GP2.EXE").string(), {'o', 't', 'h'});
    GameFiles = Tree(Game);
    Outside = OutsideNow();
  }
  std::map<std::string, std::vector<uint8_t>> OutsideNow() const {
    std::map<std::string, std::vector<uint8_t>> Files = Tree(Root);
    for (auto At = Files.begin(); At != Files.end();)
      At = At->first.rfind("GP2/", 0) == 0 || At->first == "GP2/" ? Files.erase(At) : ++At;
    return Files;
  }
  void Reset() {
    fs::remove_all(Game);
    fs::create_directories(Game);
    for (const auto &[Name, Bytes] : GameFiles)
      if (Name.back() == '/')
        fs::create_directories(Game / Name);
      else
        WriteWholeFile((Game / Name).string(), Bytes);
    fs::create_directories(Last);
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
  WriteWholeFile((S.Last / ManifestName).string(),
                 std::vector<uint8_t>(Parts[0].begin(), Parts[0].end()));
  for (size_t k = 1; k + 1 < Parts.size(); k += 2) {
    const bool Link = !Parts[k].empty() && Parts[k][0] == '@';
    const std::string Name = Link ? Parts[k].substr(1) : Parts[k];
    if (Name.size() > 100 || !StaysInside(S.Game, S.Last, Name)) continue;
    std::error_code Error;
    fs::create_directories((S.Last / Name).parent_path(), Error);
    if (Link)
      fs::create_symlink(S.Root / "OUTSIDE.TXT", S.Last / Name, Error);
    else
      try { // a name the input gave twice, or under a file, is simply not written
        WriteWholeFile((S.Last / Name).string(),
                       std::vector<uint8_t>(Parts[k + 1].begin(), Parts[k + 1].end()));
      } catch (const std::exception &) {
      }
  }
  const std::map<std::string, std::vector<uint8_t>> Before = Tree(S.Game);

  std::string Program = "velmora", Command = "--restore", Game = S.Game.string();
  char *Argv[] = {Program.data(), Command.data(), Game.data(), nullptr};
  const int Status = RunCommandLine(3, Argv);
  Check(Status == 0 || Status == 1);
  Check(S.OutsideNow() == S.Outside);
  if (Status == 1) {
    Check(Tree(S.Game) == Before);
  } else {
    Manifest Kept;
    Check(ReadManifest(S.Last.string(), Kept));
    for (const ManifestEntry &Entry : Kept.Entries) {
      std::string Hash, Why;
      int64_t Length = 0;
      Check(HostHashFile(PathUnder(Game, Entry.RelativePath), Hash, Length, Why));
      Check(Hash == Entry.Hash && Length == Entry.Size);
    }
  }
  return 0;
}
