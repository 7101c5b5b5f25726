// host_test.cpp - the host layer that stands in for DOS file services and the console
#include <gtest/gtest.h>

#include "state/services.h"
#include "host/argv.h"
#include "host/console.h"

namespace {
// The converter's command line as velmora builds it for a Windows host, and as gp2jam splits
// it there: each argument comes back whole, with argument zero empty.
TEST(HostCommandLine, WindowsQuotingRoundTrips) {
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    const char *Line;
  };
  // Quotes go round an argument only if it is empty or holds a space, a tab or a quote. Inside
  // them backslashes are doubled only in front of a quote: "my dir\" ends in two because the
  // closing quote follows, and the two in a\\"b c become five, each doubled plus one for the quote
  // itself.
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
    // The built line starts with a space, so the splitter reads an empty argument zero and the
    // real arguments begin at index 1.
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
  // A doubled quote inside a quoted part gives one literal quote, quotes in mid-word are dropped
  // and only protect the spaces between them, and an empty line still gives one argument.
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

TEST(HostConsole, NoClearSequenceIntoACapturedLog) {
  testing::internal::CaptureStderr();
  HostClearScreen();
  Banner();
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Err.find('\x1b'), std::string::npos);
  // A search back from position 0 can match only at the very start, so nothing may come before the
  // banner.
  EXPECT_EQ(Err.rfind("VELMORA v1.60 4/5/97 - DOS Exporter for Quillon Car Set Files\n", 0), 0u);
}
} // namespace
