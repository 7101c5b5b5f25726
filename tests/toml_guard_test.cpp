// toml_guard_test.cpp - TOML text that the TOML library must not be given
#include <gtest/gtest.h>

#include "driver/toml_guard.h"

TEST(TomlTextSafe, RefusesWhatTheLibraryCannotAskAboutAndTakesTheRest) {
  struct Case {
    const char *Text;
    int Safe, Line, Column;
  };
  const Case Cases[] = {
      {"a = \"H\xC3\xA4kkinen\"\n# \xC3\xA9\nb = 'caf\xC3\xA9' # \xC3\xA9", 1, 0, 0},
      {"a = '''\n\xC3\xA9'''\nb = \"\"\"x\n\xC3\xA9\"\"\"", 1, 0, 0},
      {"a = \"\\\\\" # \xC3\xA9\nb = \"\\\"\xC3\xA9\"", 1, 0, 0}, // escapes inside a basic string
      {"b = \"\"\"\\\\\"\"\"\nc = \"\"\"\"\"\xC3\xA9\"\"\"", 1, 0, 0},
      {"\xC3\xA9 = 1", 0, 1, 1},
      {"a = 1 \xC3\xA9", 0, 1, 7},
      {"[t]\nb = [1, \xEF\xBC\xA1]", 0, 2, 9},
      {"a = \"x\" \xE3\x80\x81", 0, 1, 9},
      {"a = \"\"\"x\\\n  \xC3\xA9\"\"\"", 0, 2, 3}, // after a line-ending backslash
      {"a = \"\"\"\\\xC3\xA9\"\"\"", 0, 1, 9},      // escaped
      {"a = \"\"\"x\"\"\" \xC3\xA9", 0, 1, 13},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Text);
    int Line = 0, Column = 0;
    EXPECT_EQ(TomlTextSafe(c.Text, &Line, &Column), c.Safe);
    if (!c.Safe) {
      EXPECT_EQ(Line, c.Line);
      EXPECT_EQ(Column, c.Column);
    }
  }
}
