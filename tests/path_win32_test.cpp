// path_win32_test.cpp - Windows paths joined with "\"
#include <gtest/gtest.h>

#include "host/path.h"

namespace {
TEST(HostPath, JoinKeepsTheDirectoryAsTypedWithTheWindowsSeparator) {
  EXPECT_EQ(HostJoinPath("C:\\GAMES\\GP2", "GP2.EXE"), "C:\\GAMES\\GP2\\GP2.EXE");
  EXPECT_EQ(HostJoinPath("C:\\GAMES\\GP2\\", "GP2.EXE"), "C:\\GAMES\\GP2\\\\GP2.EXE");
  EXPECT_EQ(HostJoinPath(".", "GAMEJAMS"), ".\\GAMEJAMS");
  // Windows ignores case itself: the DOS names are used as they are.
  EXPECT_EQ(HostLocate("gp2", "GP2.EXE"), "gp2\\GP2.EXE");
  EXPECT_EQ(HostBaseName("C:\\My Games\\GP2\\GAMEJAMS\\WILLIAMS.JAM"), "WILLIAMS.JAM");
  EXPECT_EQ(HostBaseName("A:LOTUS.JAM"), "LOTUS.JAM");
  EXPECT_EQ(HostBaseName("GAMEJAMS/B1FTR.JAM"), "B1FTR.JAM");
}
} // namespace
