// dither.h - Floyd-Steinberg error diffusion into the game palette, under the redmean distance
#pragma once

#include <cstdint>
#include <vector>

// A rectangle of the picture whose pixels may take only the colours that mapping each pixel by
// itself gives inside it: a JAM texture's local palette tables hold only so many.
struct ColourLimit {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// Indexes for the 256 x Rows pixels of Colours (0xRRGGBB, top row first). A pixel whose Fixed
// entry is 0 to 255 takes that index, and neither takes nor passes on any error; every other
// (Fixed -1) gets the palette colour nearest to its colour plus the error spread to it, and
// spreads its own: 7/16 ahead, 3/16, 5/16 and 1/16 on the next row, each row the other way
// round. Inside the rectangles of Limits a pixel takes only colours the plain nearest mapping
// gives in each rectangle that holds it, so no rectangle gets more colours than it had.
void DitherToPalette(const uint32_t *Colours, const int16_t *Fixed, int Rows,
                     const std::vector<ColourLimit> &Limits, uint8_t *Indexes);
