// services_posix_test.cpp - the DOS file services on a POSIX host
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "report/services.h"
#include "support/run.h"

namespace {
TEST(HostFiles, FileExists) {
  ScratchDir Dir;
  const std::string ReadOnly = Dir / "RO.JAM";
  WriteWholeFile(ReadOnly, {1, 2, 3});
  chmod(ReadOnly.c_str(), 0440);
  EXPECT_EQ(FileExists(ReadOnly, 0), 1);
  struct stat St;
  ASSERT_EQ(stat(ReadOnly.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0640u);

  EXPECT_EQ(FileExists(Dir.Path, 0), 1); // a directory counts
  EXPECT_EQ(FileExists(Dir / "missing", 0), 0);
  EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{"RO.JAM"});
}
} // namespace
