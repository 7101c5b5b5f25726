// console_test.cpp - the console: the banner, and no clear sequence into a captured log
#include <gtest/gtest.h>

#include "host/console.h"
#include "report/services.h"

namespace {
TEST(HostConsole, NoClearSequenceIntoACapturedLog) {
  testing::internal::CaptureStderr();
  HostClearScreen();
  std::fputs(BannerLines().c_str(), stderr);
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Err.find('\x1b'), std::string::npos);
  EXPECT_EQ(Err.rfind("VELMORA v1.60 4/5/97 - DOS Exporter for Quillon Car Set Files\n", 0), 0u);
}
} // namespace
