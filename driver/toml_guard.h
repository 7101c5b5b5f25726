// toml_guard.h - what the TOML library of this build must not be given
#pragma once

#include <string>

// The TOML library (toml++ 3.3) reaches undefined behaviour when it asks whether a character
// other than ASCII is white space, in three ranges of code points, and it asks that of every
// character outside strings and comments, and in a multi-line basic string of the one after a
// backslash and the first after a line-ending backslash's white space. None of these places
// may hold such a character in valid TOML but the last, so a text is refused before parsing
// when one does. 1 when Text is safe to parse; 0 with the line and column (from 1, in
// characters) of the first character refused.
int TomlTextSafe(const std::string &Text, int *Line, int *Column);
