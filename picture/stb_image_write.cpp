// stb.cpp - the one home of the stb implementations that the commands use
#include <cstdlib>

#ifdef VELMORA_LIBDEFLATE
#include <libdeflate.h>

// The zlib stream of a PNG's rows by libdeflate at its fastest level, in a block that stb frees
// with free(); null when it cannot be made.
static unsigned char *LibdeflateZlib(const unsigned char *Data, int Length, int *OutLength, int) {
  libdeflate_compressor *Compressor = libdeflate_alloc_compressor(1);
  if (!Compressor) return nullptr;
  const size_t Bound = libdeflate_zlib_compress_bound(Compressor, static_cast<size_t>(Length));
  auto *Out = static_cast<unsigned char *>(std::malloc(Bound));
  const size_t Size =
      Out ? libdeflate_zlib_compress(Compressor, Data, static_cast<size_t>(Length), Out, Bound) : 0;
  libdeflate_free_compressor(Compressor);
  if (Size == 0) {
    std::free(Out);
    return nullptr;
  }
  *OutLength = static_cast<int>(Size);
  return Out;
}
#define STBIW_ZLIB_COMPRESS LibdeflateZlib
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <string_view>

#include "picture/png_write.h"

namespace {
void PutBig32(std::vector<uint8_t> &Png, uint32_t Value) {
  for (const int Shift : {24, 16, 8, 0})
    Png.push_back(static_cast<uint8_t>(Value >> Shift));
}

// A chunk: its length, its type and data, and their CRC.
void Chunk(std::vector<uint8_t> &Png, std::string_view Type, const uint8_t *Data, size_t Size) {
  PutBig32(Png, static_cast<uint32_t>(Size));
  const size_t TypeAt = Png.size();
  Png.insert(Png.end(), Type.begin(), Type.end());
  if (Size) Png.insert(Png.end(), Data, Data + Size);
  PutBig32(Png, stbiw__crc32(Png.data() + TypeAt, static_cast<int>(Png.size() - TypeAt)));
}
} // namespace

int IndexedPngBytes(int Width, int Height, const std::vector<uint8_t> &Rows,
                    const std::array<uint32_t, 256> &Palette, std::vector<uint8_t> &Png) {
  if (Width <= 0 || Height <= 0 ||
      Rows.size() != static_cast<size_t>(Height) * (static_cast<size_t>(Width) + 1) ||
      Rows.size() > 0x7FFFFFFF)
    return 0;
  int Length = 0;
  // stb's deflate does not write through its input; the cast is for its C signature.
  unsigned char *Zlib = stbi_zlib_compress(const_cast<unsigned char *>(Rows.data()),
                                           static_cast<int>(Rows.size()), &Length, 8);
  if (!Zlib) return 0;
  Png.clear();
  Png.reserve(8 + 25 + 12 + 768 + 12 + static_cast<size_t>(Length) + 12);
  const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Png.insert(Png.end(), Signature, Signature + 8);
  // Width and height, 8 bits an index, colour type 3 (a palette), deflate, adaptive
  // filtering by row, no interlace.
  uint8_t Head[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    Head[k] = static_cast<uint8_t>(static_cast<uint32_t>(Width) >> (24 - 8 * k));
    Head[4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(Height) >> (24 - 8 * k));
  }
  Chunk(Png, "IHDR", Head, sizeof Head);
  uint8_t Colours[768];
  for (size_t i = 0; i < 256; ++i) {
    Colours[3 * i] = static_cast<uint8_t>(Palette[i] >> 16);
    Colours[3 * i + 1] = static_cast<uint8_t>(Palette[i] >> 8);
    Colours[3 * i + 2] = static_cast<uint8_t>(Palette[i]);
  }
  Chunk(Png, "PLTE", Colours, sizeof Colours);
  Chunk(Png, "IDAT", Zlib, static_cast<size_t>(Length));
  STBIW_FREE(Zlib);
  Chunk(Png, "IEND", nullptr, 0);
  return 1;
}
