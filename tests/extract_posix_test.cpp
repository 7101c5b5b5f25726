// extract_posix_test.cpp - velmora --extract when its files cannot be written
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/look.h"
#include "support/run.h"

namespace {
TEST(Extract, AFolderThatCannotBeWrittenKeepsNothing) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(NamedRecipe(130, 160)));
  ASSERT_EQ(mkdir((Dir / "locked").c_str(), 0555), 0);
  // Root writes into any folder: run as a user who owns everything but may not add a file.
  int User = -1;
  if (RunningAsRoot()) {
    User = UnprivilegedUser();
    for (const std::string &Path : {Dir.Path, Dir / "SET.GP2", Dir / "locked"})
      chown(Path.c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User));
  }
  const RunResult R = RunProgram(VELMORA_BIN, {"--extract", "SET.GP2", "locked"}, Dir.Path, User);
  if (User >= 0 && (R.Status == 125 || R.Status == 127))
    GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr, "locked/WILLIAMS.BMP - cannot write a new file beside it: Permission "
                      "denied; nothing was written.\n");
  EXPECT_TRUE(ListDir(Dir / "locked").empty());
}

TEST(Extract, AFailureAfterSomeFilesRemovesThemAndTheFolder) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(NamedRecipe(131, 160)));
  // Files of up to 100 KiB: every BMP and the TOML file, but not the copy of the car set,
  // the last file written.
  const RunResult R = RunProgram(
      "/bin/sh",
      {"-c", "trap '' XFSZ; ulimit -f 200; exec \"$0\" --extract SET.GP2 out", VELMORA_BIN},
      Dir.Path);
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr, "out/SOURCE.GP2 - cannot write: File too large; nothing was written.\n");
  EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{"SET.GP2"});
}
} // namespace
