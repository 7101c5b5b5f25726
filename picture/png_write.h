// png_write.h - an indexed PNG (a palette, one byte a pixel) made in memory
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Rows holds Height rows of 1 + Width bytes each: the row's filter type, then its palette
// indexes. The caller picks the filter per row in those bytes; palette art compresses best
// with none (0), where a colour repeats as the same byte. Png is the whole file: its palette is
// Palette's 256 colours (0xRRGGBB). 0 when the compressed stream cannot be made.
int IndexedPngBytes(int Width, int Height, const std::vector<uint8_t> &Rows,
                    const std::array<uint32_t, 256> &Palette, std::vector<uint8_t> &Png);
