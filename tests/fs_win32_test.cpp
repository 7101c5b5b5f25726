// fs_win32_test.cpp - files opened on Windows: exclusive creation, binary mode
#include <cerrno>
#include <gtest/gtest.h>

#include "host/file.h"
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
} // namespace
