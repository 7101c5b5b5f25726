// palette_files.h - the game palette in the files paint programs load palettes from
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// GIMP's .gpl, Photoshop's .act, Paint Shop Pro's JASC .pal, and a .png swatch.
enum PaletteFormat { PaletteGimp, PalettePhotoshop, PaletteJasc, PaletteSwatch };

// The format that the file name's extension asks for, in any case; 0 when it names none.
int PaletteFormatOf(std::string_view Path, PaletteFormat *Format);

// The colours that stand at more than one index, each group as "18 = 192".
std::vector<std::string> PaletteTwinGroups();

// The swatch: 16 x 16 cells of PaletteCell pixels in index order, left to right and top down,
// each labelled with its index (and, for a colour found at more indexes, the others).
inline constexpr int PaletteCell = 48;
inline constexpr int PaletteSwatchSide = 16 * PaletteCell;

// The whole file; 0 with Reason when it could not be made.
int PaletteFileBytes(PaletteFormat Format, std::vector<uint8_t> *Bytes, std::string *Reason);
