// cmdline_test.cpp - Windows command lines built and split by the runtime's rules
#include <gtest/gtest.h>

#include "host/argv.h"

namespace {
// The converter's command line as velmora builds it for a Windows host, and as gp2jam splits
// it there: each argument comes back whole, with argument zero empty.
TEST(HostCommandLine, WindowsQuotingRoundTrips) {
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    const char *Line;
  };
  const Case Cases[] = {
      {"plain",
       {"-BWILLIAMS.BMP", "-JC:\\GP2\\GAMEJAMS\\WILLIAMS.JAM", "-Y"},
       " -BWILLIAMS.BMP -JC:\\GP2\\GAMEJAMS\\WILLIAMS.JAM -Y"},
      {"space", {"-JC:\\My Games\\GP2\\X.JAM"}, " \"-JC:\\My Games\\GP2\\X.JAM\""},
      {"trailing backslash", {"-Jmy dir\\"}, " \"-Jmy dir\\\\\""},
      {"quote", {"a\"b"}, " \"a\\\"b\""},
      {"backslashes before a quote", {"a\\\\\"b c"}, " \"a\\\\\\\\\\\"b c\""},
      {"inner backslashes stay", {"a\\b c\\d"}, " \"a\\b c\\d\""},
      {"tab", {"a\tb"}, " \"a\tb\""},
      {"empty", {""}, " \"\""},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(HostWindowsCommandLine(C.Args), C.Line);
    std::vector<std::string> Expected = {""};
    Expected.insert(Expected.end(), C.Args.begin(), C.Args.end());
    EXPECT_EQ(HostSplitWindowsCommandLine(C.Line), Expected);
  }
}

TEST(HostCommandLine, WindowsSplitFollowsTheRuntimeRules) {
  struct Case {
    const char *Line;
    std::vector<std::string> Args;
  };
  const Case Cases[] = {
      {"\"C:\\Program Files\\gp2jam.exe\" -Ja", {"C:\\Program Files\\gp2jam.exe", "-Ja"}},
      {"C:\\gp2\\velmora.exe  a\\\\\\b  \t", {"C:\\gp2\\velmora.exe", "a\\\\\\b"}},
      {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},
      {"p a\"b c\"d", {"p", "ab cd"}},
      {"p \\\\\"x y\"", {"p", "\\x y"}},
      {"p *.BMP", {"p", "*.BMP"}},
      {"", {""}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Line);
    EXPECT_EQ(HostSplitWindowsCommandLine(C.Line), C.Args);
  }
}
} // namespace
