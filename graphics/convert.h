// convert.h - one bitmap out of the car set, through the converter, into its JAM file
#pragma once

#include <array>
#include <string>

#include "host/file.h"

// The names of the 19 bitmaps, by bitmap index: the JAM file's and the temporary BMP's base name.
extern const std::array<const char *, 19> szJams;

// Exports bitmap Index (0-13 cars, 14 helmets, 15-18 tyres) of the car set szFileName into the
// JAM file of the game directory szGame; 1 when the converter reported success.
int ConvertBitmap(int Index, const std::string &szFileName, const std::string &szGame);

// Creates the temporary BMP for the bitmap Name in the working directory and never over an
// existing file: NAME.BMP when no file of that name exists in any case, otherwise the first free
// DOS 8.3 name of NAME~1.BMP, NAME~2.BMP..., NAME shortened to make room. The stream is
// unbuffered, so a failed write shows at once. Empty when none could be created; szBmpName is
// the name used.
FilePtr CreateTemporaryBmp(const std::string &Name, std::string *szBmpName);
