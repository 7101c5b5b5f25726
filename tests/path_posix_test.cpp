// path_posix_test.cpp - POSIX paths joined with "/", names found ignoring case
#include <gtest/gtest.h>

#include "host/path.h"
#include "support/run.h"

namespace {
TEST(HostPath, JoinKeepsTheDirectoryAsTyped) {
  EXPECT_EQ(HostJoinPath("gp2", "GP2.EXE"), "gp2/GP2.EXE");
  EXPECT_EQ(HostJoinPath("gp2/", "GP2.EXE"), "gp2//GP2.EXE");
  EXPECT_EQ(HostJoinPath(".", "GAMEJAMS"), "./GAMEJAMS");
  EXPECT_EQ(HostJoinPath("..", "F1GSTATE.SAV"), "../F1GSTATE.SAV");
}

TEST(HostPath, LocateIgnoresCaseOnlyWhenTheExactNameIsMissing) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "gp2.exe", {1});
  EXPECT_EQ(HostLocate(Dir.Path, "GP2.EXE"), Dir / "gp2.exe");
  EXPECT_EQ(HostLocatePath(Dir.Path + "//GP2.EXE"), Dir.Path + "//gp2.exe");
  WriteWholeFile(Dir / "GP2.EXE", {2});
  EXPECT_EQ(HostLocate(Dir.Path, "GP2.EXE"), Dir / "GP2.EXE");
  // Nothing alike: the plain join, so messages and failures name the path as built.
  EXPECT_EQ(HostLocate(Dir.Path, "F1GSTATE.SAV"), Dir / "F1GSTATE.SAV");
  EXPECT_EQ(HostLocate(Dir / "missing", "X"), Dir / "missing/X");
  // A path the program built: the name after the last "/" is looked up in what precedes it.
  EXPECT_EQ(HostLocatePath(Dir / "GP2.EXE"), Dir / "GP2.EXE");
  EXPECT_EQ(HostLocatePath(Dir.Path + "//F1GSTATE.SAV"), Dir.Path + "//F1GSTATE.SAV");
  EXPECT_EQ(HostSameName("GaMeJaMs", "GAMEJAMS"), 1);
  EXPECT_EQ(HostSameName("GAMEJAM", "GAMEJAMS"), 0);
}
} // namespace
