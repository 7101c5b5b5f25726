// sheet.h - velmora --sheet <Car Set> <picture.png> [--fix-greens] [--scale N] [--force]
#pragma once

#include "commands/arguments.h"

#include <cstdint>
#include <vector>

// Where bitmap Index stands on a sheet at scale 1: its top-left pixel, the picture upright
// (the car set keeps the bottom row first). Its label is in the band above it.
struct SheetPlace {
  int Index = 0;
  int X = 0, Y = 0;
};

struct SheetLayout {
  int Width = 0, Height = 0;
  std::vector<SheetPlace> Places; // in bitmap order: the cars, the helmets, the tyres
};

// The 14 cars in rows of five, then the helmets, a column naming their drivers and (with tyres)
// the four tyres, in one row.
SheetLayout LayOutSheet(int WithTyres);

// The sheet's background and its labels' colour, as 0xRRGGBB.
inline constexpr uint32_t SheetBackground = 0x202020;
inline constexpr uint32_t SheetInk = 0xFFFFFF;

// Draws the sheet as a PNG of every picture in the palette's colours; the exit status.
int CommandSheet(const CommandArguments &Arguments);
