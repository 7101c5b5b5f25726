// text.h - the text a car set holds and shows: code page 437 and UTF-8, and text made safe to
// show on a terminal or in JSON
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/utf8.h"

// The Unicode code point of each byte 128-255 of code page 437, the DOS character set the
// editor and the game write their names in; 0-127 are ASCII.
extern const std::array<uint16_t, 128> Cp437High;

// 1 when the byte is a character that can be shown: 32-126 and 128-254 (not the control codes,
// DEL or the no-break space 255).
int Cp437Printable(uint8_t Byte);
// The code point that byte shows.
uint32_t Cp437ToUnicode(uint8_t Byte);
// The printable byte that shows Code, -1 when there is none.
int Cp437FromUnicode(uint32_t Code);
// Bytes of code page 437 as UTF-8.
std::string Cp437ToUtf8(const uint8_t *Bytes, size_t Length);

// 1 when the whole of Text is valid UTF-8.
int IsUtf8(std::string_view Text);

// How EscapedText shows a text.
enum EscapeRule {
  EscapeInvalidUtf8, // only bytes that are not valid UTF-8 (for JSON, which escapes the rest)
  EscapeForTerminal, // those and every control character (C0, DEL, C1)
};
// Text with each byte it escapes as \xHH; Escaped (when given) tells whether any was.
std::string EscapedText(std::string_view Text, EscapeRule Rule, int *Escaped = nullptr);
// Text as a terminal may be given it: no control character reaches it raw.
inline std::string TerminalText(std::string_view Text) {
  return EscapedText(Text, EscapeForTerminal);
}
