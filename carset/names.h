// names.h - what a car set names as text: name records and settings entries
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The Unicode code point of each byte 128-255 of code page 437, the DOS character set the
// editor and the game write their names in; 0-127 are ASCII.
extern const std::array<uint16_t, 128> Cp437High;

// 1 when the byte is a character that can be shown: 32-126 and 128-254 (not the control codes,
// DEL or the no-break space 255).
int Cp437Printable(uint8_t Byte);

// 1 when the record is printable bytes followed only by NULs (none at all is fine): Text is
// then those bytes decoded from code page 437 as UTF-8. 0 otherwise, Text left empty.
int NameRecordAsText(const uint8_t *Record, size_t Length, std::string *Text);
// Every byte of the record as two upper-case hex digits, a space between bytes.
std::string NameRecordAsHex(const uint8_t *Record, size_t Length);

// The key of settings entry n (0-32) in files, as "RacePower" or "MaxLaps3".
std::string GameSettingKey(int n);
// What settings entry n sets in the game, for people.
std::string GameSettingMeaning(int n);
