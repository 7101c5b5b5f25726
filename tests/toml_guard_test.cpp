// toml_guard_test.cpp - TOML text kept clear of the TOML library's fault with some code points
#include <gtest/gtest.h>
#include <string>
#include <toml++/toml.h>

#include "carset/text.h"
#include "carset/toml_guard.h"

namespace {
std::u32string CodePoints(const std::string &Utf8) {
  std::u32string Out;
  for (size_t i = 0; i < Utf8.size();) {
    uint32_t Code = 0;
    i += DecodeUtf8(Utf8, i, &Code);
    Out += static_cast<char32_t>(Code);
  }
  return Out;
}

// The code points of a value parsed from a shielded text, each moved back from its stand-in
// with its twin's help; U+FFFF for one the text itself held in the stand-ins' range.
std::u32string Unshielded(const std::string &Utf8, const std::string &TwinUtf8) {
  const std::u32string Codes = CodePoints(Utf8), Twins = CodePoints(TwinUtf8);
  std::u32string Out;
  for (size_t k = 0; k < Codes.size() && k < Twins.size(); ++k) {
    const int64_t Code = TomlUnshielded(Codes[k], Twins[k]);
    Out += Code < 0 ? U'\uFFFF' : static_cast<char32_t>(Code);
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
      // The file's own characters of the stand-ins' range, raw and as an escape.
      {"a = \"Caf\\U000F00E9\"", U"Caf\uFFFF", 0, 0},
      {"a = \"Caf\xF3\xB0\x83\xA9 \xC3\xA9\"", U"Caf\uFFFF \u00E9", 0, 0},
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
      toml::parse_result Twin = toml::parse(TomlShielded(c.Text, 1));
      ASSERT_TRUE(Twin);
      EXPECT_EQ(Unshielded(Parsed["a"].value_or(std::string()), Twin["a"].value_or(std::string())),
                c.Value);
    }
  }
}

TEST(TomlShielded, LeavesEverythingElseAsItIs) {
  const std::string Texts[] = {"plain ASCII\n", "\xE4\xB8\x80 \xC2\xA0 \xE3\x80\x80",
                               "\xC3 \xE2\x96 \xFF"}; // a CJK letter, white space, broken UTF-8
  for (const std::string &Text : Texts)
    EXPECT_EQ(TomlShielded(Text), Text);
  EXPECT_EQ(TomlUnshielded(0x4E00, 0x4E00), 0x4E00);
  EXPECT_EQ(TomlUnshielded(0xF0000 + 0x4E00, 0xF0000 + 0x4E00), 0xF0000 + 0x4E00);
}
