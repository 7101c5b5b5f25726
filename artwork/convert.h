// convert.h - one bitmap out of the car set, through the converter, into its JAM file
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "backup/run.h"
#include "carset/carset.h"
#include "carset/layout.h"
#include "host/file.h"

// The whole BMP of bitmap Index as the export writes it: the head in the game palette, then the
// pixel rows of the car set, green-fixed when FixGreens is set. 1 when every pixel lies inside
// the car set before its trailer; 0 otherwise, Bmp then empty.
int BitmapFileBytes(const CarSet &Set, int Index, int FixGreens, std::vector<uint8_t> *Bmp);

// Exports bitmap Index (0-13 cars, 14 helmets, 15-18 tyres) of the run's car set into the JAM
// file of its game directory; 1 when the converter reported success.
int ConvertBitmap(InstallRun &Run, int Index);

// Bitmap Index's JAM file in the game directory szGame: as found on disk, and as built for
// messages.
std::string JamPath(const std::string &szGame, int Index);
// Every bitmap's JamPath, GAMEJAMS located once.
std::array<std::string, BitmapCount> LocateJams(const std::string &szGame);
std::string JamShown(const std::string &szGame, int Index);

// Creates the temporary BMP for the bitmap Name in the working directory and never over an
// existing file: NAME.BMP when no file of that name exists in any case (WorkNames: the names
// the working directory held when the run started), otherwise the first free DOS 8.3 name of
// NAME~1.BMP, NAME~2.BMP..., NAME shortened to make room. The stream is unbuffered, so a failed
// write shows at once. Empty when none could be created; szBmpName is the name used.
FilePtr CreateTemporaryBmp(const std::string &Name, const std::vector<std::string> &WorkNames,
                           std::string *szBmpName);
