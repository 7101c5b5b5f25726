// store_scene.h - test support: a game directory and runs made on it through the store's API,
// each run writing its files the way the install does (GP2.EXE patched in place at the planned
// ranges, F1GSTATE.SAV rewritten in place, the JAMs replaced by a new file renamed over them)
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup/store.h"
#include "host/path.h"
#include "support/backup_scene.h"
#include "support/install_fixture.h"
#include "support/random.h"
#include "support/run.h"

// Passes when the store did what was asked; fails with its refusal's message otherwise.
inline ::testing::AssertionResult Taken(const HostError &Error) {
  if (!Error) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Error.Why;
}

struct StoreScene {
  ScratchDir Work;
  std::string Game = Work / "GP2";
  explicit StoreScene(uint32_t Seed = 7) {
    std::filesystem::create_directory(FsPath(Game));
    InstallRecipe Install;
    Install.Seed = Seed;
    BuildInstallation(Game, Install);
  }
  std::string Path(const std::string &Relative) const { return PathUnder(Game, Relative); }
  std::map<std::string, std::vector<uint8_t>> GameFiles() const { return GameFilesIn(Game); }
  std::map<std::string, std::vector<uint8_t>> Everything() const { return TreeContents(Work.Path); }

  // The plan of a run that sets the bytes of GP2.EXE at each of the offsets to Value, rewrites
  // F1GSTATE.SAV and replaces the first Jams JAM files.
  struct FakeRun {
    std::vector<int64_t> Offsets = {4096, 100000};
    uint8_t Value = 1;
    int Jams = 3;
    bool Save = true;
  };
  std::vector<PlannedFile> Plan(const FakeRun &R) const {
    std::vector<PlannedFile> Files;
    PlannedFile Exe{Path("GP2.EXE"), Path("GP2.EXE"), FileChange::Patched, {}};
    const std::vector<uint8_t> Bytes = ReadWholeFile(Exe.Path);
    for (const int64_t Offset : R.Offsets)
      Exe.Ranges.push_back(
          {Offset, std::vector<uint8_t>(Bytes.begin() + Offset, Bytes.begin() + Offset + 8)});
    Files.push_back(Exe);
    if (R.Save)
      Files.push_back({Path("F1GSTATE.SAV"), Path("F1GSTATE.SAV"), FileChange::Rewritten, {}});
    for (int i = 0; i < R.Jams; ++i) {
      const std::string Jam = Path(std::string("GAMEJAMS/") + FixtureJamNames[i] + ".JAM");
      Files.push_back({Jam, Jam, FileChange::Replaced, {}});
    }
    return Files;
  }
  // Writes what the plan says, as the install would.
  void Write(const FakeRun &R) const {
    std::vector<uint8_t> Exe = ReadWholeFile(Path("GP2.EXE"));
    for (const int64_t Offset : R.Offsets)
      std::fill(Exe.begin() + Offset, Exe.begin() + Offset + 8, R.Value);
    OverwriteInPlace(Path("GP2.EXE"), Exe);
    if (R.Save) {
      std::vector<uint8_t> Save = ReadWholeFile(Path("F1GSTATE.SAV"));
      Save[10] = R.Value;
      OverwriteInPlace(Path("F1GSTATE.SAV"), Save);
    }
    for (int i = 0; i < R.Jams; ++i) {
      const std::string Jam = Path(std::string("GAMEJAMS/") + FixtureJamNames[i] + ".JAM");
      std::vector<uint8_t> Bytes = ReadWholeFile(Jam);
      Bytes[0] = R.Value;
      WriteWholeFile(Jam + ".new", Bytes);
      std::filesystem::rename(FsPath(Jam + ".new"), FsPath(Jam));
    }
  }
  static void OverwriteInPlace(const std::string &File, const std::vector<uint8_t> &Bytes) {
    std::FILE *Stream = std::fopen(File.c_str(), "r+b");
    ASSERT_NE(Stream, nullptr) << File;
    ASSERT_EQ(std::fwrite(Bytes.data(), 1, Bytes.size(), Stream), Bytes.size());
    std::fclose(Stream);
  }
  // A whole run: opened, recorded, written, completed. The store's outcome.
  RunEnd Install(const FakeRun &R, const std::string &CarSet = "SET.GP2") const {
    StoreSession S;
    RunEnd End = RunEnd::Recorded;
    EXPECT_TRUE(Taken(OpenStore(Game, true, S)));
    EXPECT_TRUE(Taken(RecordRun(S, CarSet, "-F", Plan(R))));
    Write(R);
    EXPECT_TRUE(Taken(CompleteRun(S, End)));
    return End;
  }
  // Undoes the newest run; the refusal.
  HostError Undo(bool Expected = true) const {
    StoreSession S;
    if (HostError Error = OpenStore(Game, false, S)) return Error;
    RunRecord Undone;
    std::vector<std::string> Restored;
    const HostError Error = UndoNewestRun(S, Undone, Restored);
    EXPECT_EQ(!Error, Expected) << Error.Why;
    return Error;
  }
};
