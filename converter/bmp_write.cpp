// bmp_write.cpp - a JAM canvas as a 256-colour BMP in the game palette, or as a PNG
#include "converter/bmp_write.h"

#include <algorithm>
#include <cstddef>

#include <stb/stb_image_write.h>

#include "picture/bmp.h"
#include "picture/palette.h"

// Turns a canvas of palette indices into a complete picture file in memory. The BMP path keeps the
// indices and adds the palette as a colour table, while the PNG path looks each index up and
// stores its colours. Both need Pixels to hold Width * Height bytes.
static constexpr int Width = 256; // a multiple of 4: rows need no fill bytes

std::vector<uint8_t> EncodeGameBmp(int Height, const std::vector<uint8_t> &Pixels) {
  const size_t ImageSize = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  std::vector<uint8_t> Bytes(static_cast<size_t>(BmpPixelsAt) + ImageSize, 0);
  uint8_t *P = Bytes.data();
  FillBitmapHeaders(P, P + BmpFileHeaderSize, Width, Height);
  FillColourTable(P + BmpFileHeaderSize + BmpInfoHeaderSize);
  for (int Row = 0; Row < Height; ++Row) {
    // At Height 100 the first row written comes from picture row 99, at index 25344.
    const auto From = Pixels.begin() + static_cast<ptrdiff_t>(Height - 1 - Row) * Width;
    std::copy(From, From + Width,
              Bytes.begin() + BmpPixelsAt + static_cast<ptrdiff_t>(Row) * Width);
  }
  return Bytes;
}

// Appends to the vector behind Context, so output arriving in several pieces joins up in order.
static void AppendTo(void *Context, void *Data, int Size) {
  auto *Out = static_cast<std::vector<uint8_t> *>(Context);
  const auto *Bytes = static_cast<const uint8_t *>(Data);
  Out->insert(Out->end(), Bytes, Bytes + Size);
}

std::vector<uint8_t> EncodeGamePng(int Height, const std::vector<uint8_t> &Pixels) {
  std::vector<uint8_t> Rgb;
  Rgb.reserve(3 * Pixels.size());
  for (uint8_t Index : Pixels)
    Rgb.insert(Rgb.end(), {PaletteRed(Index), PaletteGreen(Index), PaletteBlue(Index)});
  std::vector<uint8_t> Png;
  // A failed encode may leave part of a file in Png, so it is emptied to signal failure.
  if (!stbi_write_png_to_func(AppendTo, &Png, Width, Height, 3, Rgb.data(), Width * 3)) Png.clear();
  return Png;
}
