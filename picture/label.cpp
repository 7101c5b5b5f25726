// label.cpp - labels through stb_easy_font, whose glyphs are ASCII only: other letters are
// spelled in ASCII first
#include "picture/label.h"

#include <cstdint>
#include <cstring>

#include <stb/stb_easy_font.h>

#include "host/utf8.h"

namespace {
// Turns UTF-8 text into printable ASCII, then measures it, cuts it or breaks it into filled
// rectangles with stb_easy_font. Width, fitting and drawing all pass their text through LabelAscii
// first, so they agree on the same characters. Its output is plain ASCII that a second pass leaves
// unchanged, so the result of LabelFitted can go straight to LabelRects. The tables are constant
// and the functions keep nothing between calls.
struct Spelling {
  uint32_t Code;
  const char *Ascii;
};

// Latin-1 from U+00A0, then the signs of code page 437 outside it.
constexpr Spelling Spellings[] = {
    {0x00A0, " "},   {0x00A1, "!"},  {0x00A2, "c"},  {0x00A3, "L"},   {0x00A4, "*"},
    {0x00A5, "Y"},   {0x00A6, "|"},  {0x00A7, "S"},  {0x00A8, "\""},  {0x00A9, "(C)"},
    {0x00AA, "a"},   {0x00AB, "<<"}, {0x00AC, "-"},  {0x00AD, "-"},   {0x00AE, "(R)"},
    {0x00AF, "-"},   {0x00B0, "o"},  {0x00B1, "+-"}, {0x00B2, "2"},   {0x00B3, "3"},
    {0x00B4, "'"},   {0x00B5, "u"},  {0x00B6, "P"},  {0x00B7, "."},   {0x00B8, ","},
    {0x00B9, "1"},   {0x00BA, "o"},  {0x00BB, ">>"}, {0x00BC, "1/4"}, {0x00BD, "1/2"},
    {0x00BE, "3/4"}, {0x00BF, "?"},  {0x00C0, "A"},  {0x00C1, "A"},   {0x00C2, "A"},
    {0x00C3, "A"},   {0x00C4, "A"},  {0x00C5, "A"},  {0x00C6, "AE"},  {0x00C7, "C"},
    {0x00C8, "E"},   {0x00C9, "E"},  {0x00CA, "E"},  {0x00CB, "E"},   {0x00CC, "I"},
    {0x00CD, "I"},   {0x00CE, "I"},  {0x00CF, "I"},  {0x00D0, "D"},   {0x00D1, "N"},
    {0x00D2, "O"},   {0x00D3, "O"},  {0x00D4, "O"},  {0x00D5, "O"},   {0x00D6, "O"},
    {0x00D7, "x"},   {0x00D8, "O"},  {0x00D9, "U"},  {0x00DA, "U"},   {0x00DB, "U"},
    {0x00DC, "U"},   {0x00DD, "Y"},  {0x00DE, "Th"}, {0x00DF, "ss"},  {0x00E0, "a"},
    {0x00E1, "a"},   {0x00E2, "a"},  {0x00E3, "a"},  {0x00E4, "a"},   {0x00E5, "a"},
    {0x00E6, "ae"},  {0x00E7, "c"},  {0x00E8, "e"},  {0x00E9, "e"},   {0x00EA, "e"},
    {0x00EB, "e"},   {0x00EC, "i"},  {0x00ED, "i"},  {0x00EE, "i"},   {0x00EF, "i"},
    {0x00F0, "d"},   {0x00F1, "n"},  {0x00F2, "o"},  {0x00F3, "o"},   {0x00F4, "o"},
    {0x00F5, "o"},   {0x00F6, "o"},  {0x00F7, "/"},  {0x00F8, "o"},   {0x00F9, "u"},
    {0x00FA, "u"},   {0x00FB, "u"},  {0x00FC, "u"},  {0x00FD, "y"},   {0x00FE, "th"},
    {0x00FF, "y"},   {0x0192, "f"},  {0x0393, "G"},  {0x0398, "Th"},  {0x03A3, "S"},
    {0x03A6, "Ph"},  {0x03A9, "O"},  {0x03B1, "a"},  {0x03B4, "d"},   {0x03B5, "e"},
    {0x03C0, "p"},   {0x03C3, "s"},  {0x03C4, "t"},  {0x03C6, "f"},   {0x207F, "n"},
    {0x20A7, "Pts"}, {0x2219, "."},  {0x221A, "v"},  {0x221E, "oo"},  {0x2229, "n"},
    {0x2248, "~"},   {0x2261, "="},  {0x2264, "<="}, {0x2265, ">="},  {0x2310, "-"},
    {0x2320, "|"},   {0x2321, "|"},  {0x25A0, "#"},
};
// SpellingOf searches from the front and does not rely on the order. Strictly ascending codes do
// rule out a code listed twice, where the second entry could never be reached. A new row has to go
// in at its place or the build stops.
constexpr bool SpellingsAscending() {
  for (size_t i = 1; i < std::size(Spellings); ++i)
    if (Spellings[i - 1].Code >= Spellings[i].Code) return false;
  return true;
}
static_assert(SpellingsAscending());

// Box drawing (U+2500-U+257F) and the shade blocks (U+2580-U+259F) of code page 437.
const char *DrawingSpelling(uint32_t Code) {
  if (Code >= 0x2580 && Code <= 0x259F) return "#";
  if (Code < 0x2500 || Code > 0x257F) return nullptr;
  // Only the plain horizontal and vertical lines, single or double, keep their direction. Corners,
  // crossings and the rest of the range become a plus: U+2554 gives "+".
  if (Code == 0x2500 || Code == 0x2550) return "-";
  if (Code == 0x2502 || Code == 0x2551) return "|";
  return "+";
}

// Gives a string literal, valid for the whole run, or null when neither the table nor the drawing
// ranges hold the code.
const char *SpellingOf(uint32_t Code) {
  for (const Spelling &S : Spellings)
    if (S.Code == Code) return S.Ascii;
  return DrawingSpelling(Code);
}
} // namespace

std::string LabelAscii(std::string_view Utf8) {
  std::string Ascii;
  for (size_t At = 0; At < Utf8.size();) {
    uint32_t Code = 0;
    size_t Length = DecodeUtf8(Utf8, At, &Code);
    if (Length == 0) { // a byte that starts no well-formed sequence: shown as one unknown
      // One byte is stepped over, since a length of 0 would leave At where it is and the loop
      // would never end.
      Length = 1;
      // Above every code in the table and the drawing ranges, so it falls through to the '?'
      // below.
      Code = 0xFFFFFFFF;
    }
    if (Code >= 32 && Code < 127) {
      Ascii += static_cast<char>(Code);
    } else if (Code < 32 || Code == 127) {
      // Line feeds become spaces too, which keeps a label on the one line that LabelHeight allows
      // for.
      Ascii += ' ';
    } else {
      const char *Spelled = SpellingOf(Code);
      Ascii += Spelled ? Spelled : "?";
    }
    At += Length;
  }
  return Ascii;
}

namespace {
// Taken by value because the library wants a writable char pointer, which data() gives only on a
// string that is not const.
int AsciiWidth(std::string Ascii) {
  return stb_easy_font_width(Ascii.data());
}
} // namespace

int LabelWidth(std::string_view Utf8) {
  return AsciiWidth(LabelAscii(Utf8));
}

// Characters are dropped from the end after the spelling, so a sign spelled with several can be
// cut inside: "½" may end as "1/". When not even one character fits, or Width is negative, the
// result is empty.
std::string LabelFitted(std::string_view Utf8, int Width) {
  std::string Ascii = LabelAscii(Utf8);
  while (!Ascii.empty() && AsciiWidth(Ascii) > Width)
    Ascii.pop_back();
  return Ascii;
}

std::vector<LabelRect> LabelRects(int X, int Y, std::string_view Utf8) {
  std::string Ascii = LabelAscii(Utf8);
  // About 270 bytes a character by the library's own count; a quad takes 64.
  std::vector<char> Vertices(Ascii.size() * 1024 + 64);
  // The buffer's size goes along so that the library stops before its end. Five characters get 5 *
  // 1024 + 64 = 5184 bytes.
  const int Quads =
      stb_easy_font_print(static_cast<float>(X), static_cast<float>(Y), Ascii.data(), nullptr,
                          Vertices.data(), static_cast<int>(Vertices.size()));
  constexpr size_t VertexSize = 16; // x, y, z as floats, then four colour bytes
  std::vector<LabelRect> Rects;
  for (int q = 0; q < Quads; ++q) {
    float Corner[2][2];
    // A quad is four vertices, of which the first and the third are opposite corners, enough for
    // an upright rectangle. Quad 1 has them at bytes 64 and 96. The floats are copied out because
    // the buffer is plain chars.
    std::memcpy(Corner[0], Vertices.data() + (4 * q) * VertexSize, 2 * sizeof(float));
    std::memcpy(Corner[1], Vertices.data() + (4 * q + 2) * VertexSize, 2 * sizeof(float));
    Rects.push_back({static_cast<int>(Corner[0][0]), static_cast<int>(Corner[0][1]),
                     static_cast<int>(Corner[1][0]), static_cast<int>(Corner[1][1])});
  }
  return Rects;
}
