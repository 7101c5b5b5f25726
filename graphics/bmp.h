// bmp.h - the head of a 256-colour BMP in the game palette
#pragma once

#include <cstdint>
#include <cstdio>

// Sizes of the three parts that WriteBitmapInfo writes.
inline constexpr int32_t BmpFileHeaderSize = 14;
inline constexpr int32_t BmpInfoHeaderSize = 40;
inline constexpr int32_t BmpColourTableSize = 1024;
inline constexpr int32_t BmpPixelsAt = BmpFileHeaderSize + BmpInfoHeaderSize + BmpColourTableSize;

// Writes the file header, the info header and GamePalette as colour table (1078 bytes) at the
// stream's position, for Height rows of Width 8-bit pixels; the caller appends the rows. 1 when
// all three were written in full, 0 otherwise. Neither closes nor repositions the stream.
int WriteBitmapInfo(std::FILE *File, int32_t Width, int32_t Height);
