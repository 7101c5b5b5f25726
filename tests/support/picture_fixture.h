// picture_fixture.h - test support: pictures in the forms paint programs save, and an
// independent nearest-colour search to check the import against
#pragma once

#include <cstdio>

#include <cstdint>
#include <vector>

// Colours as 0xRRGGBB, top row first, Width a row.
using Rgb = std::vector<uint32_t>;

// The colours of palette indexes.
Rgb ColoursOf(const std::vector<uint8_t> &Indexes);

// An uncompressed BMP of 24 or 32 bits per pixel (alpha 255 in the fourth byte); a negative
// Height stores the top row first.
std::vector<uint8_t> BuildTruecolourBmp(int Width, int Height, const Rgb &Colours, int BitCount);
// An 8-bit BMP of Pixels (top row first) with Table as its colour table (biClrUsed entries).
std::vector<uint8_t> BuildBmpWithTable(int Width, int Height, const std::vector<uint8_t> &Pixels,
                                       const Rgb &Table);
// A PNG of Channels 1 (grey: the red byte), 3 (RGB) or 4 (RGBA, alpha from Seed).
std::vector<uint8_t> BuildPng(int Width, int Height, const Rgb &Colours, int Channels,
                              uint32_t Seed = 0);

// A PNG of Width x Height whose IHDR gives BitDepth, ColourType and Interlaced, with Stream (a
// zlib stream) as its one IDAT chunk, the CRCs right.
std::vector<uint8_t> BuildPngOfStream(int Width, int Height, int BitDepth, int ColourType,
                                      int Interlaced, const std::vector<uint8_t> &Stream);
// An 8-bit RGB PNG in the seven passes of Adam7 interlacing, rows unfiltered.
std::vector<uint8_t> BuildInterlacedPng(int Width, int Height, const Rgb &Colours);
// Bytes as a zlib stream, by stb_image_write's compressor.
std::vector<uint8_t> ZlibOf(const std::vector<uint8_t> &Bytes);
// A zlib stream that inflates to Count zero bytes, about Count / 1032 bytes long: a bomb.
std::vector<uint8_t> ZeroBombStream(uint64_t Count);

// The palette index nearest to Colour by the redmean formula as published, in floating point
// over all 256 entries, the lowest index of equally near ones; and that distance.
uint8_t ReferenceNearest(uint32_t Colour);
double ReferenceDistance(uint32_t A, uint32_t B);

// Writes the file header, the info header and the game palette as colour table (1078 bytes) at
// the stream's position, for Height rows of Width 8-bit pixels; 1 when all three were written
// in full, 0 otherwise. Neither closes nor repositions the stream.
int WriteBitmapInfo(std::FILE *File, int32_t Width, int32_t Height);
