// nearest.h - the game palette colour nearest to any colour, under the redmean distance
#pragma once

#include <cstdint>

// The squared redmean distance between two 0xRRGGBB colours, scaled by 512 so that it is exact
// in integers:
//   (1024 + R1 + R2) dR^2 + 2048 dG^2 + (1534 - R1 - R2) dB^2
// which is 512 times (2 + r/256) dR^2 + 4 dG^2 + (2 + (255 - r)/256) dB^2, r the mean of the
// two reds. At most 5116 * 255^2, well inside 32 bits.
constexpr uint32_t ScaledRedmean(uint32_t A, uint32_t B) {
  const int32_t R1 = static_cast<int32_t>((A >> 16) & 0xFF),
                R2 = static_cast<int32_t>((B >> 16) & 0xFF);
  const int32_t G1 = static_cast<int32_t>((A >> 8) & 0xFF),
                G2 = static_cast<int32_t>((B >> 8) & 0xFF);
  const int32_t B1 = static_cast<int32_t>(A & 0xFF), B2 = static_cast<int32_t>(B & 0xFF);
  const int32_t DR = R1 - R2, DG = G1 - G2, DB = B1 - B2;
  return static_cast<uint32_t>((1024 + R1 + R2) * DR * DR + 2048 * DG * DG +
                               (1534 - R1 - R2) * DB * DB);
}

// The redmean distance itself, as the report gives it (0 to about 765).
double RedmeanDistance(uint32_t Scaled);

// The lowest index of the palette entries that hold the colour of Index: 18 for 192, 31 for
// 255, 246 for 247 to 254, Index itself for every other entry.
uint8_t LowestIndexOfColour(uint8_t Index);
// 1 when the colour of Index is held by more than one palette entry.
int IsDuplicatedColour(uint8_t Index);

// The palette index whose colour is nearest to Rgb (0xRRGGBB) under ScaledRedmean; of equally
// near entries the lowest index, so a colour of the palette gives its lowest index.
uint8_t NearestPaletteIndex(uint32_t Rgb);
