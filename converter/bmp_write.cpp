// bmp_write.cpp - a JAM canvas as a 256-colour BMP in the game palette
#include "converter/bmp_write.h"

#include <algorithm>
#include <cstddef>

#include "picture/bmp.h"

static constexpr int Width = 256; // a multiple of 4: rows need no fill bytes

std::vector<uint8_t> EncodeGameBmp(int Height, const std::vector<uint8_t> &Pixels) {
  const size_t ImageSize = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  std::vector<uint8_t> Bytes(static_cast<size_t>(BmpPixelsAt) + ImageSize, 0);
  uint8_t *P = Bytes.data();
  FillBitmapHeaders(P, P + BmpFileHeaderSize, Width, Height);
  FillColourTable(P + BmpFileHeaderSize + BmpInfoHeaderSize);
  for (int Row = 0; Row < Height; ++Row) {
    const auto From = Pixels.begin() + static_cast<ptrdiff_t>(Height - 1 - Row) * Width;
    std::copy(From, From + Width,
              Bytes.begin() + BmpPixelsAt + static_cast<ptrdiff_t>(Row) * Width);
  }
  return Bytes;
}
