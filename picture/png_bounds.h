// png_bounds.h - a PNG's chunks, and the bound on what its image data inflates to
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// A PNG: the signature, then chunks of a big-endian length, a type, the data and a CRC; the
// first is IHDR, its data the width and height, bit depth, colour type and interlace method.
inline constexpr size_t PngChunkHeadSize = 8, PngChunkCrcSize = 4;
inline constexpr size_t PngIhdrAt = sizeof PngSignature + PngChunkHeadSize;
inline constexpr size_t PngWidthAt = PngIhdrAt, PngHeightAt = PngIhdrAt + 4;
inline constexpr size_t PngBitDepthAt = PngIhdrAt + 8, PngColourTypeAt = PngIhdrAt + 9;
inline constexpr size_t PngInterlaceAt = PngIhdrAt + 12;
inline constexpr size_t PngIhdrSize = 13;
static_assert(PngInterlaceAt + 1 == PngIhdrAt + PngIhdrSize);

int IsPngFile(const uint8_t *Bytes, size_t Size);

// What the image data of a PNG of Width x Height, of Channels samples of Depth bits a pixel,
// inflates to: each row one filter byte and its samples, row by row or in the seven passes of
// an interlaced picture.
uint64_t PngRawSize(uint64_t Width, uint64_t Height, uint64_t Channels, uint64_t Depth,
                    int Interlaced);
// The samples a pixel of IHDR's ColourType has.
uint64_t PngChannels(uint8_t ColourType);

// The PNG's chunks all inside the file, and its image data inflating to no more than its pixels
// need; 0 with Reason when not.
int PngIsBounded(const uint8_t *Bytes, size_t Size, std::string &Reason);
