// services_win32_test.cpp - the DOS file services on Windows: the read-only mark
#include <gtest/gtest.h>
#include <windows.h>

#include "host/file.h"
#include "host/replace.h"
#include "report/services.h"
#include "support/run.h"

namespace {
TEST(HostFiles, FileExistsClearsTheReadOnlyMark) {
  ScratchDir Dir;
  const std::string ReadOnly = Dir / "RO.JAM";
  WriteWholeFile(ReadOnly, {1, 2, 3});
  SetFileAttributesA(ReadOnly.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(HostIsWritableFile(ReadOnly), 0);
  EXPECT_EQ(FileExists(ReadOnly, 0), 1);
  EXPECT_EQ(GetFileAttributesA(ReadOnly.c_str()), DWORD{FILE_ATTRIBUTE_ARCHIVE});
  EXPECT_EQ(HostIsWritableFile(ReadOnly), 1);

  EXPECT_EQ(FileExists(Dir.Path, 0), 1); // a directory counts
  EXPECT_EQ(HostIsRegularFile(Dir.Path), 0);
  EXPECT_EQ(FileExists(Dir / "missing", 0), 0);
}
} // namespace
