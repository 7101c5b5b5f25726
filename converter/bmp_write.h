// bmp_write.h - a JAM canvas as a 256-colour BMP in the game palette, or as a PNG
#pragma once

#include <cstdint>
#include <vector>

// A BMP of 256 x Height pixels: 14-byte file header, 40-byte info header, the game palette as
// its 1024-byte colour table, then the rows bottom first. Pixels holds global palette
// indices, top row first.
std::vector<uint8_t> EncodeGameBmp(int Height, const std::vector<uint8_t> &Pixels);
// The same pixels as a PNG of red, green and blue; empty when it cannot be made.
std::vector<uint8_t> EncodeGamePng(int Height, const std::vector<uint8_t> &Pixels);
