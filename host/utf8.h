// utf8.h - UTF-8, the text of every name this system passes on
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code as UTF-8 at the end of Text.
void AppendUtf8(std::string &Text, uint32_t Code);
// The code point of the UTF-8 sequence at Text[At]: its length, 0 when the bytes there are not
// a valid, shortest sequence of a code point that is not a surrogate.
size_t DecodeUtf8(std::string_view Text, size_t At, uint32_t *Code);
