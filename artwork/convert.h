// convert.h - one bitmap out of the car set, through the converter, into its JAM file
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "carset/layout.h"
#include "host/file.h"

// The names of the 19 bitmaps, by bitmap index: the JAM file's and the temporary BMP's base name.
extern const std::array<const char *, 19> szJams;

// The whole BMP of bitmap Index as the export writes it: the head in the game palette, then the
// pixel rows of the car set, green-fixed when FixGreens is set. 1 when every pixel lies inside
// the car set before its trailer and was read; 0 otherwise, Bmp then empty.
int BitmapFileBytes(std::FILE *CarSet, const CarSetDirectory &Directory, int Index, int FixGreens,
                    std::vector<uint8_t> *Bmp);

// Exports bitmap Index (0-13 cars, 14 helmets, 15-18 tyres) of the car set szFileName into the
// JAM file of the game directory szGame; 1 when the converter reported success.
int ConvertBitmap(int Index, const std::string &szFileName, const std::string &szGame);

// Bitmap Index's JAM file in the game directory szGame: as found on disk, and as built for
// messages.
std::string JamPath(const std::string &szGame, int Index);
std::string JamShown(const std::string &szGame, int Index);

// Creates the temporary BMP for the bitmap Name in the working directory and never over an
// existing file: NAME.BMP when no file of that name exists in any case, otherwise the first free
// DOS 8.3 name of NAME~1.BMP, NAME~2.BMP..., NAME shortened to make room. The stream is
// unbuffered, so a failed write shows at once. Empty when none could be created; szBmpName is
// the name used.
FilePtr CreateTemporaryBmp(const std::string &Name, std::string *szBmpName);
