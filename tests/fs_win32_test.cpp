// fs_win32_test.cpp - files on Windows: exclusive creation, binary mode, any name at any depth
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/replace.h"
#include "host/win32/handle.h"
#include "support/run.h"

namespace {
TEST(HostFiles, AnExclusiveOpenNeverTakesAnExistingFile) {
  ScratchDir Dir;
  const std::string Bmp = Dir / "WILLIAMS.BMP";
  WriteWholeFile(Bmp, {7, 7});
  errno = 0;
  EXPECT_FALSE(HostOpen(Dir / "williams.bmp", "wbx"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadWholeFile(Bmp), (std::vector<uint8_t>{7, 7}));
  {
    FilePtr New = HostOpen(Dir / "LOTUS.BMP", "wbx");
    ASSERT_TRUE(New);
    // Binary: a 10 stays one byte.
    EXPECT_EQ(std::fputc('\n', New.get()), '\n');
  }
  EXPECT_EQ(ReadWholeFile(Dir / "LOTUS.BMP"), (std::vector<uint8_t>{'\n'}));
}

// This test program has no manifest: it runs in the system's ANSI code page (1252 under Wine),
// where Polish and Japanese letters together have no narrow form. The host asks the system
// through its W functions all the same.
TEST(HostFiles, EveryFileCallTakesNamesOutsideTheAnsiCodePageAndPastMaxPath) {
  ScratchDir Dir;
  const std::string Deep = Dir / std::string(120, 'a');
  std::filesystem::create_directories(FsPath(Deep));
  struct Case {
    const char *Name;
    std::string Folder, File;
  };
  const Case Cases[] = {
      {"Polish and Japanese", Dir / "Łukasz", "作業.JAM"},
      {"deeper than MAX_PATH", HostJoinPath(Deep, std::string(140, 'b')), "WILLIAMS.JAM"}};
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(HostMakeDirectory(c.Folder), 1);
    EXPECT_EQ(HostIsDirectory(c.Folder), 1);
    const std::string Path = HostJoinPath(c.Folder, c.File);
    {
      FilePtr New = HostOpen(Path, "wbx");
      ASSERT_TRUE(New);
      ASSERT_TRUE(HostWriteAt(New.get(), 0, "JAM", 3));
    }
    // Under its own name, not one read in the ANSI code page.
    EXPECT_EQ(ListDir(c.Folder), std::vector<std::string>{c.File});
    std::vector<std::string> Names;
    EXPECT_EQ(HostListDirectory(c.Folder, &Names), 1);
    EXPECT_EQ(Names, std::vector<std::string>{c.File});
    EXPECT_EQ(HostExists(Path), 1);
    EXPECT_EQ(HostIsRegularFile(Path), 1);
    EXPECT_EQ(HostIsRegularFile(c.Folder), 0);
    {
      FilePtr Old = HostOpen(Path, "rb");
      ASSERT_TRUE(Old);
      EXPECT_EQ(HostFileLength(Old.get()), 3);
    }
    SetMode(Path, 0444);
    EXPECT_EQ(HostIsWritableFile(Path), 0);
    HostMakeWritable(Path);
    EXPECT_EQ(HostIsWritableFile(Path), 1);
    std::string Reason;
    EXPECT_EQ(HostReplaceFile(Path, {4, 5}, Reason), 1) << Reason;
    EXPECT_EQ(ReadWholeFile(Path), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(ListDir(c.Folder), std::vector<std::string>{c.File});
    HostDelete(Path);
    EXPECT_EQ(HostExists(Path), 0);
    HostRemoveDirectory(c.Folder);
    EXPECT_EQ(HostIsDirectory(c.Folder), 0);
  }
}
} // namespace

namespace {
// What an output would meet: a file, a folder, nothing, a junction (a reparse point) and a
// named pipe, which shows as a file until its handle's type is asked.
TEST(HostOutputKind, TellsFilesFoldersReparsePointsAndPipes) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "FILE", {1});
  std::filesystem::create_directory(FsPath(Dir / "DIR"));
  EXPECT_EQ(HostOutputKind(Dir / "FILE"), HostPathKind::Regular);
  EXPECT_EQ(HostOutputKind(Dir / "DIR"), HostPathKind::Directory);
  EXPECT_EQ(HostOutputKind(Dir / "NONE"), HostPathKind::Missing);
  std::error_code Error;
  std::filesystem::create_directory_symlink(FsPath(Dir / "DIR"), FsPath(Dir / "LINK"), Error);
  if (!Error) {
    EXPECT_EQ(HostOutputKind(Dir / "LINK"), HostPathKind::Link);
  }
  const std::string Pipe =
      "\\\\.\\pipe\\velmora-output-kind-" + std::to_string(GetCurrentProcessId());
  const HandlePtr Server(
      CreateNamedPipeA(Pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
  ASSERT_NE(Server.get(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(HostOutputKind(Pipe), HostPathKind::Fifo);
}
} // namespace
