// bmp_write.cpp - a JAM canvas as a 256-colour BMP in the game palette
#include "converter/bmp_write.h"

#include <algorithm>
#include <cstddef>

#include "graphics/palette.h"
#include "host/bytes.h"

static constexpr int Width = 256; // a multiple of 4: rows need no fill bytes
static constexpr uint32_t PixelOffset = 14 + 40 + 1024;

std::vector<uint8_t> EncodeGameBmp(int Height, const std::vector<uint8_t> &Pixels) {
  const uint32_t ImageSize = static_cast<uint32_t>(Width) * static_cast<uint32_t>(Height);
  std::vector<uint8_t> Bytes(PixelOffset + ImageSize, 0);
  uint8_t *P = Bytes.data();
  P[0] = 'B';
  P[1] = 'M';
  PutU32(P + 2, PixelOffset + ImageSize);
  PutU32(P + 10, PixelOffset);
  PutU32(P + 14, 40);
  PutU32(P + 18, static_cast<uint32_t>(Width));
  PutU32(P + 22, static_cast<uint32_t>(Height));
  PutU16(P + 26, 1);
  PutU16(P + 28, 8);
  PutU32(P + 30, 0);
  PutU32(P + 34, ImageSize);
  PutU32(P + 46, 256);
  PutU32(P + 50, 256);
  for (int i = 0; i < 256; ++i) {
    uint8_t *Entry = P + 54 + 4 * i;
    const uint8_t Index = static_cast<uint8_t>(i);
    Entry[0] = PaletteBlue(Index);
    Entry[1] = PaletteGreen(Index);
    Entry[2] = PaletteRed(Index);
  }
  for (int Row = 0; Row < Height; ++Row) {
    const auto From = Pixels.begin() + static_cast<ptrdiff_t>(Height - 1 - Row) * Width;
    std::copy(From, From + Width,
              Bytes.begin() + PixelOffset + static_cast<ptrdiff_t>(Row) * Width);
  }
  return Bytes;
}
