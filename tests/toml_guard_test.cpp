// toml_guard_test.cpp - TOML text kept clear of the TOML library's fault with some code points
#include <gtest/gtest.h>
#include <string>
#include <toml++/toml.h>

#include "commands/toml_guard.h"

namespace {
// The code points of a UTF-8 text, each moved back from its stand-in.
std::u32string Unshielded(const std::string &Utf8) {
  std::u32string Out;
  for (size_t i = 0; i < Utf8.size();) {
    const uint8_t Lead = static_cast<uint8_t>(Utf8[i]);
    const size_t Length = Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
    uint32_t Code = Length == 1 ? Lead : Lead & (0x3Fu >> (Length - 1));
    for (size_t k = 1; k < Length; ++k)
      Code = Code << 6 | (static_cast<uint8_t>(Utf8[i + k]) & 0x3Fu);
    Out += static_cast<char32_t>(TomlUnshielded(Code));
    i += Length;
  }
  return Out;
}
} // namespace

// Each text reached the library's undefined behaviour before; under the sanitizers a report
// would fail the test.
TEST(TomlShielded, ParsesAsTheTextWouldAndGivesTheCharactersBack) {
  struct Case {
    const char *Text;
    std::u32string Value; // of the key a; empty: the text is refused, at Line and Column
    int Line, Column;
  };
  const Case Cases[] = {
      {"a = \"H\xC3\xA4kkinen \xE2\x96\x93\" # \xC3\xA9", U"H\u00E4kkinen \u2593", 0, 0},
      {"a = \"\"\"x\\\n  \xC3\xA9\"\"\"", U"x\u00E9", 0, 0}, // after a line-ending backslash
      {"a = '''\xEF\xB8\x80'''", U"\uFE00", 0, 0},
      {"\xC3\xA9 = 1", U"", 1, 1},
      {"a = 1 \xC3\xA9", U"", 1, 7},
      {"[t]\nb = [1, \xE2\xB4\x80]", U"", 2, 9},
      {"a =0'm\xC3\xA9'", U"", 1, 5},
      {"a = \"\"\"\\\xC3\xA9\"\"\"", U"", 1, 9},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Text);
    toml::parse_result Parsed = toml::parse(TomlShielded(c.Text));
    if (c.Value.empty()) {
      ASSERT_FALSE(Parsed);
      EXPECT_EQ(Parsed.error().source().begin.line, static_cast<unsigned>(c.Line));
      EXPECT_EQ(Parsed.error().source().begin.column, static_cast<unsigned>(c.Column));
    } else {
      ASSERT_TRUE(Parsed) << Parsed.error().description();
      EXPECT_EQ(Unshielded(Parsed["a"].value_or(std::string())), c.Value);
    }
  }
}

TEST(TomlShielded, LeavesEverythingElseAsItIs) {
  const std::string Texts[] = {"plain ASCII\n", "\xE4\xB8\x80 \xC2\xA0 \xE3\x80\x80",
                               "\xC3 \xE2\x96 \xFF"}; // a CJK letter, white space, broken UTF-8
  for (const std::string &Text : Texts)
    EXPECT_EQ(TomlShielded(Text), Text);
  EXPECT_EQ(TomlUnshielded(0x4E00), 0x4E00u);
  EXPECT_EQ(TomlUnshielded(0xF0000 + 0x4E00), 0xF0000u + 0x4E00);
}
