// bmp8.h - a BMP's header fields, its size check, and the reader of plain 8-bit BMPs
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/bmp.h"
#include "picture/import.h"

// The fields of the info header, from the start of the file.
inline constexpr size_t BmpInfoSizeAt = BmpFileHeaderSize + BmiSizeAt;
inline constexpr size_t BmpWidthAt = BmpFileHeaderSize + BmiWidthAt;
inline constexpr size_t BmpHeightAt = BmpFileHeaderSize + BmiHeightAt;
inline constexpr size_t BmpPlanesAt = BmpFileHeaderSize + BmiPlanesAt;
inline constexpr size_t BmpBitCountAt = BmpFileHeaderSize + BmiBitCountAt;
inline constexpr size_t BmpCompressionAt = BmpFileHeaderSize + BmiCompressionAt;
inline constexpr size_t BmpColoursUsedAt = BmpFileHeaderSize + BmiClrUsedAt;
// The OS/2 info header of 12 bytes: 16-bit width and height, then planes and bits per pixel.
inline constexpr size_t Os2InfoHeaderSize = 12;
inline constexpr size_t Os2WidthAt = BmpFileHeaderSize + 4;
inline constexpr size_t Os2HeightAt = BmpFileHeaderSize + 6;
inline constexpr size_t Os2BitCountAt = BmpFileHeaderSize + 10;
static_assert(Os2BitCountAt + 2 == BmpFileHeaderSize + Os2InfoHeaderSize);

int IsBmpFile(const uint8_t *Bytes, size_t Size);

// The bytes of a row of Width pixels of BitCount bits in a BMP: a multiple of 4.
uint64_t BmpStride(uint64_t Width, uint64_t BitCount);

// An uncompressed 8-bit BMP, read by ReadPlainBmp8 rather than decoded by colour.
int IsPlainBmp8(const uint8_t *Bytes, size_t Size);

// An uncompressed 8-bit BMP: its colour table decides, entry by entry, whether the indexes stay.
int ReadPlainBmp8(const uint8_t *Bytes, size_t Size, int Rows, const ImportOptions &Options,
                  std::vector<uint8_t> &Pixels, PictureMapping &Mapping, std::string &Reason);

// stb_image takes the bytes past the end of a BMP as zeros; a BMP cut short is refused here.
int BmpIsWhole(const uint8_t *Bytes, size_t Size, std::string &Reason);
