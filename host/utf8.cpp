// utf8.cpp - UTF-8 written and read
#include "host/utf8.h"

// Converts between code points and UTF-8 bytes. The writer does not check its input, so the caller
// must pass a valid code point; the reader refuses malformed sequences.
void AppendUtf8(std::string &Text, uint32_t Code) {
  if (Code < 0x80) {
    Text += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Text += static_cast<char>(0xC0 | Code >> 6);
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Text += static_cast<char>(0xE0 | Code >> 12);
    // Six bits go in each trailing byte: 0x20AC becomes E2 82 AC.
    Text += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Text += static_cast<char>(0xF0 | Code >> 18);
    Text += static_cast<char>(0x80 | (Code >> 12 & 0x3F));
    Text += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

size_t DecodeUtf8(std::string_view Text, size_t At, uint32_t *Code) {
  // At must be below Text.size(): this byte is read before any length check.
  const uint8_t Lead = static_cast<uint8_t>(Text[At]);
  const size_t Length = Lead < 0x80             ? 1
                        : (Lead & 0xE0) == 0xC0 ? 2
                        : (Lead & 0xF0) == 0xE0 ? 3
                        : (Lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (Length == 0 || At + Length > Text.size()) return 0;
  // The mask drops the length marker: for length 3, 0x7F >> 3 keeps the low four bits.
  uint32_t Value = Length == 1 ? Lead : Lead & (0x7Fu >> Length);
  for (size_t k = 1; k < Length; ++k) {
    const uint8_t Next = static_cast<uint8_t>(Text[At + k]);
    if ((Next & 0xC0) != 0x80) return 0;
    Value = Value << 6 | (Next & 0x3Fu);
  }
  constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms fail here: C0 80 decodes to 0, below the 0x80 that two bytes require.
  if (Value < Least[Length] || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return 0;
  *Code = Value;
  return Length;
}
