// sheet.h - velmora --sheet <Car Set or folder> <picture.png> [--fix-greens] [--scale N] [--force]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/result.h"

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

struct SheetRequest {
  // A car set, or a folder laid out as --extract writes it, drawn as --pack would build it.
  std::string CarSet;
  std::string Out; // must end in .png
  int FixGreens = 0;
  std::string Scale = "1"; // as typed: a whole number from 1 to 4
  int Force = 0;           // take a damaged car set; replace an existing Out
  std::string Usage;       // the command's usage line, for the refusal of a name
};

struct SheetResult {
  CommandResult Done;
};

// Draws the sheet, every picture in the palette's colours with its labels, as an indexed PNG.
SheetResult Sheet(const SheetRequest &Request, Reporter &Report);
