// capture_posix_test.cpp - velmora --capture of a game folder that cannot be written
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/install_fixture.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

// The capture only reads: a game whose folders and files nobody may write is captured all the
// same, and stays as it was, its modes too.
TEST(Capture, AReadOnlyGameFolder) {
  ScratchDir Work;
  fs::create_directory(Work / "GP2");
  InstallRecipe Install;
  Install.Seed = 12;
  BuildInstallation(Work / "GP2", Install);
  int User = -1;
  // Root writes anywhere: run as a user who owns the working folder but not the game.
  if (RunningAsRoot()) {
    User = UnprivilegedUser();
    chown(Work.Path.c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User));
  }
  std::map<std::string, int> Modes;
  for (const auto &Entry : fs::recursive_directory_iterator(Work / "GP2")) {
    const std::string Path = Entry.path().string();
    SetMode(Path, Entry.is_directory() ? 0555 : 0444);
    Modes[Path] = ModeOf(Path);
  }
  SetMode(Work / "GP2", 0555);
  const auto Before = TreeContents(Work / "GP2");
  const RunResult R = RunProgram(VELMORA_BIN, {"--capture", "GP2", "OUT.GP2"}, Work.Path, User);
  if (User >= 0 && (R.Status == 125 || R.Status == 127))
    GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  EXPECT_TRUE(fs::is_regular_file(Work / "OUT.GP2"));
  EXPECT_TRUE(TreeContents(Work / "GP2") == Before);
  for (const auto &[Path, Mode] : Modes)
    EXPECT_EQ(ModeOf(Path), Mode) << Path;
  EXPECT_EQ(ListDir(Work / "GP2"),
            (std::vector<std::string>{"F1GSTATE.SAV", "GAMEJAMS", "GP2.EXE"}));
  SetMode(Work / "GP2", 0755);
  for (const auto &Entry : fs::recursive_directory_iterator(Work / "GP2"))
    if (Entry.is_directory()) SetMode(Entry.path().string(), 0755);
}
} // namespace
