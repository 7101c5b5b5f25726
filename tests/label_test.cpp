// label_test.cpp - the labels' text spelled in ASCII
#include <gtest/gtest.h>

#include "carset/names.h"
#include "picture/label.h"

namespace {
// Checks that LabelAscii spells UTF-8 text in plain ASCII and that labels are measured, cut and
// drawn within their limits. One letter may become two, as ß becomes ss, and a character without a
// spelling becomes '?'. LabelFitted returns the ASCII spelling, cut so that its LabelWidth fits
// the room given.
TEST(Label, SpellsLettersInAscii) {
  // A broken sequence gives one '?' for each of its bytes, while a whole character without a
  // spelling gives a single one, however many bytes it takes.
  const struct {
    const char *Utf8, *Ascii;
  } Cases[] = {
      {"Jörg Wendler", "Jorg Wendler"},
      {"Lars Åberg", "Lars Aberg"},
      {"Élodie Marceau", "Elodie Marceau"},
      {"Iñigo Straße", "Inigo Strasse"},
      {"Æsir Ørsted", "AEsir Orsted"},
      {"ƒ αß ½ ±", "f ass 1/2 +-"},
      {"tab\tand DEL\x7F", "tab and DEL "},
      {"\xC3 cut, \xE2\x82 cut, \xC0\xAF overlong", "? cut, ?? cut, ?? overlong"},
      {"Łukasz 作", "?ukasz ?"},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Utf8);
    EXPECT_EQ(LabelAscii(c.Utf8), c.Ascii);
  }
}

// Every character of code page 437 is readable, so no name the game can hold shows as '?'.
TEST(Label, EveryCodePage437CharacterHasASpelling) {
  for (size_t k = 0; k < Cp437High.size(); ++k) {
    const uint8_t Byte = static_cast<uint8_t>(128 + k);
    std::string Text;
    const uint8_t Record[1] = {Byte};
    ASSERT_TRUE(NameRecordAsText(Record, 1, &Text) || !Cp437Printable(Byte));
    // Its spelling may hold a '?', so the search below cannot apply to it.
    if (Text.empty() || Cp437High[k] == 0x00BF) continue; // the inverted question mark
    SCOPED_TRACE(Text);
    const std::string Ascii = LabelAscii(Text);
    EXPECT_FALSE(Ascii.empty());
    EXPECT_EQ(Ascii.find('?'), std::string::npos);
    for (const char c : Ascii)
      EXPECT_TRUE(c >= 32 && c < 127);
  }
}

TEST(Label, FittedTextIsCutToTheWidth) {
  const std::string Name = "Emil Strandqvist";
  const int Whole = LabelWidth(Name);
  EXPECT_EQ(LabelFitted(Name, Whole), Name);
  // One less than the full width forces a cut.
  const std::string Cut = LabelFitted(Name, Whole - 1);
  EXPECT_LT(Cut.size(), Name.size());
  EXPECT_LE(LabelWidth(Cut), Whole - 1);
  EXPECT_EQ(LabelFitted("Jörg", 1000), "Jorg");
  EXPECT_EQ(LabelFitted(Name, 0), "");
  EXPECT_TRUE(LabelRects(0, 0, "").empty());
  for (const LabelRect &R : LabelRects(10, 20, "Åg"))
    EXPECT_TRUE(R.X0 >= 10 && R.X1 > R.X0 && R.Y0 >= 20 && R.Y1 > R.Y0 && R.Y1 <= 20 + LabelHeight);
}
} // namespace
