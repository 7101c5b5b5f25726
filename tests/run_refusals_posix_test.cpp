// run_refusals_posix_test.cpp - a working directory that takes no new file, refused at once
#include <gtest/gtest.h>

#include "support/backup_scene.h"
#include "support/texts.h"

namespace {
TEST(Refusals, AnUnwritableWorkingDirectoryIsRefusedBeforeAnythingIsWritten) {
  BackupScene S;
  // Root writes anywhere: the run switches to an unprivileged user, to whom nothing here is
  // writable.
  int User = -1;
  if (RunningAsRoot()) {
    User = UnprivilegedUser();
    if (User < 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  }
  SetMode(S.Work.Path, 0555);
  const auto Before = TreeContents(S.Work.Path);
  const RunResult R = RunProgram(VELMORA_BIN, {"SET.GP2", "GP2"}, S.Work.Path, User);
  SetMode(S.Work.Path, 0755);
  if (R.Status == 125 || R.Status == 127) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr, BannerText +
                          "The working directory takes no new file, and the pictures go through "
                          "it: run velmora from a folder you can write to, or leave the pictures "
                          "out with -C -H -T\n\n");
  EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
}
} // namespace
