// gp2jam_posix_test.cpp - gp2jam on a POSIX host: symbolic links and directory rights
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/car_files.h"

namespace {
TEST(Gp2JamCli, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  CarFiles Files;
  ASSERT_EQ(symlink("GAMEJAMS/WILLIAMS.JAM", (Files.Dir / "LINK.JAM").c_str()), 0);
  const RunResult R = Files.Run({"-BWILLIAMS.BMP", "-JLINK.JAM"});
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  struct stat St;
  ASSERT_EQ(lstat((Files.Dir / "LINK.JAM").c_str(), &St), 0);
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Converted());
}

TEST(Gp2JamCli, AJamInADirectoryThatCannotBeWrittenIsLeftAlone) {
  CarFiles Files;
  // Root writes into any directory: run as a user who owns everything but may not add a file.
  int User = -1;
  if (RunningAsRoot()) {
    User = UnprivilegedUser();
    for (const std::string &Path :
         {Files.Dir.Path, Files.Dir / "GAMEJAMS", Files.JamPath, Files.BmpPath})
      chown(Path.c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User));
  }
  chmod((Files.Dir / "GAMEJAMS").c_str(), 0555);
  const RunResult R =
      RunProgram(GP2JAM_BIN, {"-BWILLIAMS.BMP", "-JGAMEJAMS/WILLIAMS.JAM"}, Files.Dir.Path, User);
  if (User >= 0 && (R.Status == 125 || R.Status == 127)) {
    GTEST_SKIP() << "cannot run as an unprivileged user here";
  }
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Stderr.find("WILLIAMS.JAM: cannot write"), std::string::npos) << R.Stderr;
  EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Jam);
  EXPECT_EQ(ListDir(Files.Dir / "GAMEJAMS"), std::vector<std::string>{"WILLIAMS.JAM"});
}
} // namespace
