// toml_guard.h - text for the TOML library of this build, kept clear of a fault of its own
#pragma once

#include <cstdint>
#include <string>

// toml++ 3.3 reaches undefined behaviour when it asks whether some code points other than
// ASCII are white space (most of U+00A1-U+0499, U+2C8E-U+3087 and U+FBC6-U+FEFE), which it
// asks of characters in many places, a mistyped line's among them. Text with each such code
// point moved to a stand-in of a private-use plane parses as it would have, and with the same
// lines and columns: plane 15 (U+F0000 and on) for the text, plane 16 (U+100000 and on) for its
// twin.
std::string TomlShielded(const std::string &Text, int Twin = 0);

// What a character of a value parsed from the shielded text stands for, given the same
// character parsed from the twin: a stand-in gives the code point it was moved from; a code
// point of the stand-ins' range that the file itself holds (raw or as an escape, the same in
// both) gives -1, since it cannot be told from a stand-in by its value alone. Any other code
// point as it is.
int64_t TomlUnshielded(uint32_t Code, uint32_t TwinCode);
// 1 when Code lies where a stand-in of the text could (the first parse alone cannot say more).
int TomlMayBeStandIn(uint32_t Code);
