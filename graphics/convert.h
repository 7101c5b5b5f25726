// convert.h - one bitmap out of the car set, through the converter, into its JAM file
#pragma once

#include <string>

// Exports bitmap Index (0-13 cars, 14 helmets, 15-18 tyres) of the car set szFileName into the
// JAM file of the game directory szGame; 1 when the converter reported success.
int ConvertBitmap(int Index, const std::string &szFileName, const std::string &szGame);
