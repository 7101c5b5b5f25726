// names.h - what a car set names as text: name records and settings entries
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "carset/text.h"

// 1 when the record is printable bytes followed only by NULs (none at all is fine): Text is
// then those bytes decoded from code page 437 as UTF-8. 0 otherwise, Text left empty.
int NameRecordAsText(const uint8_t *Record, size_t Length, std::string *Text);
// Every byte of the record as two upper-case hex digits, a space between bytes.
std::string NameRecordAsHex(const uint8_t *Record, size_t Length);

// The key of settings entry n (0-32) in files, as "RacePower" or "MaxLaps3".
std::string GameSettingKey(int n);
// What settings entry n sets in the game, for people.
std::string GameSettingMeaning(int n);
