// bmp.h - the head of a 256-colour BMP in the game palette
#pragma once

#include <cstdint>
#include <cstdio>

// Sizes of the three parts of a BMP's head: file header, info header, colour table.
inline constexpr int32_t BmpFileHeaderSize = 14;
inline constexpr int32_t BmpInfoHeaderSize = 40;
inline constexpr int32_t BmpColourTableSize = 1024;
inline constexpr int32_t BmpPixelsAt = BmpFileHeaderSize + BmpInfoHeaderSize + BmpColourTableSize;

// Fields of the file header, from the start of the file.
inline constexpr int32_t BmpFileSizeAt = 2;
inline constexpr int32_t BmpOffBitsAt = 10;
// Fields of the info header, from its start.
inline constexpr int32_t BmiSizeAt = 0;
inline constexpr int32_t BmiWidthAt = 4;
inline constexpr int32_t BmiHeightAt = 8;
inline constexpr int32_t BmiPlanesAt = 12;
inline constexpr int32_t BmiBitCountAt = 14;
inline constexpr int32_t BmiCompressionAt = 16;
inline constexpr int32_t BmiClrUsedAt = 32;
inline constexpr int32_t BmiClrImportantAt = 36;
static_assert(BmiClrImportantAt + 4 == BmpInfoHeaderSize && BmpOffBitsAt + 4 == BmpFileHeaderSize);

// The file header (14 bytes) and the info header (40 bytes) of a BMP of Height rows of Width
// 8-bit pixels in a 256-entry colour table.
void FillBitmapHeaders(uint8_t *bmfh, uint8_t *bmih, int32_t Width, int32_t Height);
// GamePalette as a BMP colour table: 256 entries of blue, green, red, 0.
void FillColourTable(uint8_t *p);
