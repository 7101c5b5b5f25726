// host_win32_test.cpp - the Windows host layer: paths joined with "\", the read-only mark
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

#include "state/services.h"
#include "host/file.h"
#include "host/path.h"
#include "host/replace.h"
#include "support/run.h"

namespace {
TEST(HostPath, JoinKeepsTheDirectoryAsTypedWithTheWindowsSeparator) {
  EXPECT_EQ(HostJoinPath("C:\\GAMES\\GP2", "GP2.EXE"), "C:\\GAMES\\GP2\\GP2.EXE");
  // A separator is added even after one that was typed, so the directory part comes back exactly
  // as given.
  EXPECT_EQ(HostJoinPath("C:\\GAMES\\GP2\\", "GP2.EXE"), "C:\\GAMES\\GP2\\\\GP2.EXE");
  EXPECT_EQ(HostJoinPath(".", "GAMEJAMS"), ".\\GAMEJAMS");
  // Windows ignores case itself: the designed names are used as they are.
  EXPECT_EQ(HostLocate("gp2", "GP2.EXE"), "gp2\\GP2.EXE");
  EXPECT_EQ(HostBaseName("C:\\My Games\\GP2\\GAMEJAMS\\WILLIAMS.JAM"), "WILLIAMS.JAM");
  // The base name starts after the last backslash, slash or drive colon.
  EXPECT_EQ(HostBaseName("A:LOTUS.JAM"), "LOTUS.JAM");
  EXPECT_EQ(HostBaseName("GAMEJAMS/B1FTR.JAM"), "B1FTR.JAM");
}

TEST(HostFiles, FileExistsClearsTheReadOnlyMark) {
  ScratchDir Dir;
  const std::string ReadOnly = Dir / "RO.JAM";
  WriteWholeFile(ReadOnly, {1, 2, 3});
  // The archive mark is set as well so that the later check shows the read-only bit alone going;
  // with no attribute left Windows would report FILE_ATTRIBUTE_NORMAL.
  SetFileAttributesA(ReadOnly.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // Has to be asked before FileExists, which takes the mark off.
  EXPECT_EQ(HostIsWritableFile(ReadOnly), 0);
  EXPECT_EQ(FileExists(ReadOnly), 1);
  EXPECT_EQ(GetFileAttributesA(ReadOnly.c_str()), DWORD{FILE_ATTRIBUTE_ARCHIVE});
  EXPECT_EQ(HostIsWritableFile(ReadOnly), 1);

  EXPECT_EQ(FileExists(Dir.Path), 1); // a directory counts
  EXPECT_EQ(HostIsRegularFile(Dir.Path), 0);
  EXPECT_EQ(FileExists(Dir / "missing"), 0);
}

TEST(HostFiles, AnExclusiveOpenNeverTakesAnExistingFile) {
  ScratchDir Dir;
  const std::string Bmp = Dir / "WILLIAMS.BMP";
  WriteWholeFile(Bmp, {7, 7});
  // Zeroed so that EEXIST can come only from this open. The name differs from the existing file's
  // in case alone, which Windows takes as the same file.
  errno = 0;
  EXPECT_FALSE(HostOpen(Dir / "williams.bmp", "wbx"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadWholeFile(Bmp), (std::vector<uint8_t>{7, 7}));
  {
    // The inner scope closes the file, and so writes out its buffer, before it is read back.
    FilePtr New = HostOpen(Dir / "LOTUS.BMP", "wbx");
    ASSERT_TRUE(New);
    // Binary: a 10 stays one byte.
    EXPECT_EQ(std::fputc('\n', New.get()), '\n');
  }
  EXPECT_EQ(ReadWholeFile(Dir / "LOTUS.BMP"), (std::vector<uint8_t>{'\n'}));
}

TEST(HostReplaceFile, KeepsTheAttributesAndLeavesNothingBeside) {
  ScratchDir Dir;
  const std::string Jam = Dir / "WILLIAMS.JAM";
  WriteWholeFile(Jam, {1, 2, 3});
  SetFileAttributesA(Jam.c_str(), FILE_ATTRIBUTE_HIDDEN);
  std::string Reason;
  ASSERT_EQ(HostReplaceFile(Jam, {4, 5}, Reason), 1) << Reason;
  EXPECT_EQ(ReadWholeFile(Jam), (std::vector<uint8_t>{4, 5}));
  EXPECT_TRUE(GetFileAttributesA(Jam.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  // This sets all the attributes at once, so the hidden mark goes and read-only takes its place.
  // The refused replace must leave the old bytes.
  SetFileAttributesA(Jam.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(HostReplaceFile(Jam, {6}, Reason), 0);
  EXPECT_EQ(ReadWholeFile(Jam), (std::vector<uint8_t>{4, 5}));
  // A single name shows that neither the finished nor the refused replace left a temporary file.
  EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{"WILLIAMS.JAM"});
}
} // namespace
