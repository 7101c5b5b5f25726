// bmp_read.h - reading an uncompressed 8-bit Windows BMP of a known size
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pixel bytes of a 256-colour BMP, top row first, Width bytes a row.
struct Bmp8 {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
};

// Reads Bytes as a BMP with a 40-byte info header, 1 plane, 8 bits per pixel, no compression,
// Width x +Height pixels, its pixel array at bfOffBits. 0 with Reason on failure. The colour
// table is not read: the pixel bytes are taken as indices into the game palette.
int ReadBmp8(const std::vector<uint8_t> &Bytes, int Width, int Height, Bmp8 &Out,
             std::string &Reason);
