// toml_guard.h - text for the TOML library of this build, kept clear of a fault of its own
#pragma once

#include <cstdint>
#include <string>

// toml++ 3.3 reaches undefined behaviour when it asks whether some code points other than
// ASCII are white space (most of U+00A1-U+0499, U+2C8E-U+3087 and U+FBC6-U+FEFE), which it
// asks of characters in many places, a mistyped line's among them. Text with each such code
// point moved to a stand-in of Unicode's plane 15 (U+F0000 and on) parses as it would have,
// and with the same lines and columns.
std::string TomlShielded(const std::string &Text);
// The code point that Code stands in for; any other code point as it is.
uint32_t TomlUnshielded(uint32_t Code);
