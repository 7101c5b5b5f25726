// text.cpp - code page 437 and UTF-8, and text escaped for showing
#include "carset/text.h"

#include <cstdio>

// clang-format off
const std::array<uint16_t, 128> Cp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

int Cp437Printable(uint8_t Byte) {
  return (Byte >= 32 && Byte <= 126) || (Byte >= 128 && Byte <= 254);
}

uint32_t Cp437ToUnicode(uint8_t Byte) {
  // Bytes below 128 pass through unchanged, control codes among them; whether a byte can be shown
  // is for Cp437Printable to say.
  return Byte < 128 ? Byte : Cp437High[Byte - 128u];
}

int Cp437FromUnicode(uint32_t Code) {
  if (Code >= 32 && Code <= 126) return static_cast<int>(Code);
  // The search stops before byte 255, so the no-break space gives -1, in step with Cp437Printable.
  // Control codes are in neither range and give -1 as well.
  for (int Byte = 128; Byte < 255; ++Byte)
    if (Cp437High[static_cast<size_t>(Byte - 128)] == Code) return Byte;
  return -1;
}

std::string Cp437ToUtf8(const uint8_t *Bytes, size_t Length) {
  std::string Text;
  for (size_t i = 0; i < Length; ++i)
    AppendUtf8(Text, Cp437ToUnicode(Bytes[i]));
  return Text;
}

int IsUtf8(std::string_view Text) {
  int Escaped = 0;
  // Under this rule only bytes that fail to decode are escaped, so nothing escaped means valid
  // throughout. Empty text counts as valid.
  EscapedText(Text, EscapeInvalidUtf8, &Escaped);
  return !Escaped;
}

std::string EscapedText(std::string_view Text, EscapeRule Rule, int *Escaped) {
  std::string Out;
  Out.reserve(Text.size());
  int Any = 0;
  // Each byte becomes four characters, so a control character of two bytes such as U+0085 shows as
  // \xC2\x85. The cast to uint8_t keeps a negative char from printing as a long run of F digits.
  const auto Hex = [&](size_t From, size_t Count) {
    for (size_t k = From; k < From + Count; ++k) {
      char Digits[8];
      std::snprintf(Digits, sizeof Digits, "\\x%02X", static_cast<uint8_t>(Text[k]));
      Out += Digits;
    }
    Any = 1;
  };
  for (size_t i = 0; i < Text.size();) {
    uint32_t Code = 0;
    const size_t Length = DecodeUtf8(Text, i, &Code);
    if (Length == 0) {
      // Only one byte is passed over, so a valid character right behind a bad byte is still found.
      Hex(i, 1);
      ++i;
      continue;
    }
    // Line feed and tab are control characters here too and do not reach a terminal raw.
    const bool Control = Code < 0x20 || (Code >= 0x7F && Code <= 0x9F);
    if (Control && Rule == EscapeForTerminal)
      Hex(i, Length);
    else
      Out.append(Text.substr(i, Length));
    i += Length;
  }
  if (Escaped) *Escaped = Any;
  return Out;
}
