// carset_spawn_fuzz.cpp - any car set file through a whole install on disk: identification,
// the data patch, the export and the backups, a process started for each bitmap
//
// Each input is the car set file (its trailer renewed unless the length is a multiple of 7, so
// the fuzzer reaches past the checksum). It runs against a generated UK installation, with a
// real process started for each bitmap, a program that does nothing, and the backups made as
// in a real run. After each input: both game files kept their size, no byte changed that an
// export may not write (as the test support's own tables have it), nothing changed at all when
// the car set was rejected, the JAM files are untouched and no temporary BMP is left. The
// patch's planning alone, on memory, is carset_fuzz's.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "commands/install.h"
#include "host/file.h"
#include "support/carset_fixture.h"
#include "support/expected_image.h"
#include "support/install_fixture.h"
#include "support/run.h"

namespace {
void Check(bool Condition) {
  if (!Condition) std::abort();
}

constexpr size_t Block = 4096;

// A file of the installation, its bytes as generated, and a buffer reused for every read back:
// the game files run to megabytes, and a fresh allocation per input costs more than the run.
// Its modification time is set to a mark that no write can leave behind, so a file still
// bearing it was not written, and only a written one is read back.
struct KeptFile {
  std::string Path;
  std::vector<uint8_t> Original, Now;
  static inline const std::filesystem::file_time_type Mark =
      std::filesystem::file_time_type() + std::chrono::hours(24);
  explicit KeptFile(std::string P) : Path(std::move(P)), Original(ReadWholeFile(Path)) {
    Now.resize(Original.size() + 1);
    SetMark();
  }
  void SetMark() const { std::filesystem::last_write_time(Path, Mark); }
  // 1 when the file is byte for byte as generated; reads it back unless it was not written.
  int Unchanged() {
    if (std::filesystem::last_write_time(Path) == Mark &&
        std::filesystem::file_size(Path) == Original.size())
      return 1;
    FilePtr File = HostOpen(Path, "rb");
    Check(File != nullptr);
    const size_t Got = std::fread(Now.data(), 1, Now.size(), File.get());
    Check(Got == Original.size()); // a game file never changes size
    return std::memcmp(Now.data(), Original.data(), Original.size()) == 0;
  }
  // After Unchanged: every changed byte is one that Mask allows.
  void CheckOnly(const std::vector<uint8_t> &Mask) const {
    for (size_t At = 0; At < Original.size(); At += Block) {
      const size_t Count = std::min(Block, Original.size() - At);
      if (std::memcmp(Original.data() + At, Now.data() + At, Count) == 0) continue;
      for (size_t i = At; i < At + Count; ++i)
        if (Original[i] != Now[i]) Check(Mask[i]);
    }
  }
  // After Unchanged: puts back the blocks that changed.
  void Restore() const {
    FilePtr File = HostOpen(Path, "rb+");
    Check(File != nullptr);
    for (size_t At = 0; At < Original.size(); At += Block) {
      const size_t Count = std::min(Block, Original.size() - At);
      if (std::memcmp(Original.data() + At, Now.data() + At, Count) != 0)
        Check(HostWriteAt(File.get(), static_cast<int64_t>(At), Original.data() + At, Count));
    }
    File.reset();
    SetMark();
  }
};

struct Installation {
  ScratchDir Dir;
  const std::vector<uint8_t> ExeMask = ExpectedExeTargets(0, FixtureExeSizes[0]);
  const std::vector<uint8_t> SaveMask = ExpectedSaveTargets(FixtureSaveSize);
  std::vector<KeptFile> Game, Jams;
  Installation() {
    std::filesystem::create_directory(Dir / "GP2");
    InstallRecipe Recipe;
    Recipe.Seed = 5;
    BuildInstallation(Dir / "GP2", Recipe);
    std::filesystem::copy_file("/bin/true", Dir / "GP2JAM");
    Check(chdir(Dir.Path.c_str()) == 0);
    Game.emplace_back("GP2/GP2.EXE");
    Game.emplace_back("GP2/F1GSTATE.SAV");
    for (const char *Name : FixtureJamNames)
      Jams.emplace_back("GP2/GAMEJAMS/" + std::string(Name) + ".JAM");
  }
};
// The run's messages would only measure the terminal.
struct QuietReporter : Reporter {
  void Say(const std::string &) override {}
  void Print(const std::string &) override {}
  void Banner() override {}
  void Usage() override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static Installation I;
  std::vector<uint8_t> Bytes(Data, Data + Size);
  if (Size >= 4 && Size % 7 != 0) RenewTrailer(Bytes);

  // The car set as a value: no file of it is written.
  CarSet Set;
  InstallRequest Request;
  Request.Read = CarSetFromBytes("SET.GP2", std::move(Bytes), &Set);
  Request.Set = &Set;
  Request.Game = "GP2";
  QuietReporter Report;
  const int Patched = Install(Request, Report).DataPatched == 1;

  KeptFile &Exe = I.Game[0], &Save = I.Game[1];
  const int ExeKept = Exe.Unchanged(), SaveKept = Save.Unchanged();
  if (!Patched) {
    Check(ExeKept && SaveKept);
  } else {
    if (!ExeKept) Exe.CheckOnly(I.ExeMask);
    if (!SaveKept) Save.CheckOnly(I.SaveMask);
  }
  for (KeptFile &Jam : I.Jams)
    Check(Jam.Unchanged());
  // Read back whole though unchanged: the mark goes back on.
  if (ExeKept) Exe.SetMark();
  if (SaveKept) Save.SetMark();
  Check(ListDir(".") == std::vector<std::string>({"GP2", "GP2JAM"}));

  if (!ExeKept) Exe.Restore();
  if (!SaveKept) Save.Restore();
  return 0;
}
