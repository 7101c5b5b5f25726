// replace_win32_test.cpp - the file replacement on Windows: attributes kept, a Ctrl-C
#include <gtest/gtest.h>
#include <windows.h>

#include "host/replace.h"
#include "support/run.h"

namespace {
TEST(HostReplaceFile, KeepsTheAttributesAndLeavesNothingBeside) {
  ScratchDir Dir;
  const std::string Jam = Dir / "WILLIAMS.JAM";
  WriteWholeFile(Jam, {1, 2, 3});
  SetFileAttributesA(Jam.c_str(), FILE_ATTRIBUTE_HIDDEN);
  std::string Reason;
  ASSERT_EQ(HostReplaceFile(Jam, {4, 5}, Reason), 1) << Reason;
  EXPECT_EQ(ReadWholeFile(Jam), (std::vector<uint8_t>{4, 5}));
  EXPECT_TRUE(GetFileAttributesA(Jam.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(Jam.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(HostReplaceFile(Jam, {6}, Reason), 0);
  EXPECT_EQ(ReadWholeFile(Jam), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{"WILLIAMS.JAM"});
}

// A program that replaces a large file over and over gets a Ctrl-C at some moment: the file is
// always whole, old or new, and no new file stays beside it.
TEST(HostReplaceFile, ACtrlCLeavesNoFileBesideIt) {
  ScratchDir Dir, Marks;
  const std::string Target = Dir / "BIG.JAM";
  const std::vector<uint8_t> Old(8 << 20, 0x11), New(8 << 20, 0x22);
  WriteWholeFile(Target, Old);
  for (int Try = 0; Try < 4; ++Try) {
    SCOPED_TRACE(Try);
    const std::string Started = Marks / std::to_string(Try);
    int Delivered = 0;
    RunProgramAndInterrupt(TOOL_replace_loop, {Target, Started}, Dir.Path, Started, CTRL_C_EVENT,
                           Delivered);
    if (!Delivered && UnderWine())
      GTEST_SKIP() << "Wine sends a Ctrl-C only when its console is a terminal (the "
                      "*.OnATerminal tests run this so)";
    EXPECT_TRUE(Delivered);
    EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{"BIG.JAM"});
    const std::vector<uint8_t> Now = ReadWholeFile(Target);
    EXPECT_TRUE(Now == Old || Now == New);
  }
}
} // namespace
