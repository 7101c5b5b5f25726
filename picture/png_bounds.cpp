// png_bounds.cpp - a PNG's chunks, and the bound on what its image data inflates to
#include "picture/png_bounds.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include <stb/stb_image.h>
#ifdef VELMORA_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {
uint32_t GetU32Big(const uint8_t *P) {
  return static_cast<uint32_t>(P[0]) << 24 | static_cast<uint32_t>(P[1]) << 16 |
         static_cast<uint32_t>(P[2]) << 8 | P[3];
}
} // namespace

int IsPngFile(const uint8_t *Bytes, size_t Size) {
  return Size >= sizeof PngSignature && std::equal(PngSignature, PngSignature + 8, Bytes);
}

uint64_t PngRawSize(uint64_t Width, uint64_t Height, uint64_t Channels, uint64_t Depth,
                    int Interlaced) {
  const auto Rows = [&](uint64_t W, uint64_t H) {
    return W == 0 || H == 0 ? 0 : H * (1 + (W * Channels * Depth + 7) / 8);
  };
  if (!Interlaced) return Rows(Width, Height);
  constexpr uint64_t Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t Raw = 0;
  for (const auto &P : Passes)
    Raw += Rows((Width + P[2] - 1 - P[0]) / P[2], (Height + P[3] - 1 - P[1]) / P[3]);
  return Raw;
}
uint64_t PngChannels(uint8_t ColourType) {
  switch (ColourType) {
  case 2:
    return 3; // RGB
  case 4:
    return 2; // grey and alpha
  case 6:
    return 4; // RGBA
  default:
    return 1; // grey, or a palette index
  }
}

// Checked with a decoder held to that size: stb_image's own would grow its buffer to whatever
// the data gives, and reserve a chunk's stated length before reading it.
int PngIsBounded(const uint8_t *Bytes, size_t Size, std::string &Reason) {
  const auto Damaged = [&](const std::string &Detail) {
    Reason = "damaged PNG file (" + Detail + ")";
    return 0;
  };
  if (Size < PngIhdrAt + PngIhdrSize + PngChunkCrcSize ||
      GetU32Big(Bytes + sizeof PngSignature) != PngIhdrSize ||
      !std::equal(Bytes + sizeof PngSignature + 4, Bytes + PngIhdrAt, "IHDR"))
    return Damaged("no IHDR chunk first");
  const uint64_t Raw = PngRawSize(GetU32Big(Bytes + PngWidthAt), GetU32Big(Bytes + PngHeightAt),
                                  PngChannels(Bytes[PngColourTypeAt]), Bytes[PngBitDepthAt],
                                  Bytes[PngInterlaceAt] != 0);
  std::vector<uint8_t> Data;
  size_t At = sizeof PngSignature;
  for (;;) {
    if (Size - At < PngChunkHeadSize + PngChunkCrcSize) return Damaged("cut short, no IEND chunk");
    const uint64_t Length = GetU32Big(Bytes + At);
    const uint8_t *Type = Bytes + At + 4;
    if (Length > Size - At - PngChunkHeadSize - PngChunkCrcSize)
      return Damaged("a chunk of " + std::to_string(Length) + " bytes at " + std::to_string(At) +
                     " runs past the end of the file");
    if (std::equal(Type, Type + 4, "IDAT")) Data.insert(Data.end(), Type + 4, Type + 4 + Length);
    At += PngChunkHeadSize + Length + PngChunkCrcSize;
    if (std::equal(Type, Type + 4, "IEND")) break;
  }
  // One byte more than the pixels need: a stream that fills it holds too much.
  std::vector<char> Inflated(static_cast<size_t>(Raw) + 1);
#ifdef VELMORA_LIBDEFLATE
  // Five times as fast as stb_image's inflate, where it is there.
  libdeflate_decompressor *Decompressor = libdeflate_alloc_decompressor();
  if (!Decompressor) throw std::bad_alloc();
  size_t Got = 0;
  const libdeflate_result Result = libdeflate_zlib_decompress(
      Decompressor, Data.data(), Data.size(), Inflated.data(), Inflated.size(), &Got);
  libdeflate_free_decompressor(Decompressor);
  if (Result != LIBDEFLATE_SUCCESS || Got > Raw)
#else
  const int Got = Data.size() > INT_MAX || Inflated.size() > INT_MAX
                      ? -1
                      : stbi_zlib_decode_buffer(Inflated.data(), static_cast<int>(Inflated.size()),
                                                reinterpret_cast<const char *>(Data.data()),
                                                static_cast<int>(Data.size()));
  if (Got < 0 || static_cast<uint64_t>(Got) > Raw)
#endif
    return Damaged("its image data is not a deflate stream of at most the " + std::to_string(Raw) +
                   " bytes its pixels need");
  return 1;
}
