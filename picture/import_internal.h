// import_internal.h - what the picture readers share with the import's dispatch
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/import.h"
#include "picture/nearest.h"
#include "picture/palette.h"

inline constexpr int PictureWidth = 256;

// Counts what the mapping did, pixel by pixel or for all pixels of one table entry at once.
struct Tally {
  uint32_t Changed = 0;
  uint32_t Largest = 0; // scaled, as ScaledRedmean gives it
  uint32_t OnDuplicates = 0;
  // A pixel of Colour that got Index, or Keep's index of the same colour (Kept set).
  void Add(uint32_t Colour, uint8_t Index, int Kept) {
    const uint32_t Distance = ScaledRedmean(Colour, GamePalette[Index]);
    if (Distance != 0) {
      ++Changed;
      Largest = std::max(Largest, Distance);
    }
    if (IsDuplicatedColour(Index) && !Kept) ++OnDuplicates;
  }
  PictureMapping Result() const {
    PictureMapping Mapping;
    Mapping.ChangedPixels = Changed;
    Mapping.LargestDistance = RedmeanDistance(Largest);
    Mapping.DuplicatePixels = OnDuplicates;
    return Mapping;
  }
};

// 0, with Reason naming the size a picture of 256 x Rows must have.
int WrongSize(int64_t Width, int64_t Height, int Rows, std::string &Reason);

// The pixels mapped by colour (Fixed -1) dithered and counted, Keep as MapColours takes it.
void DitherAndCount(const std::vector<uint32_t> &Colours, const std::vector<int16_t> &Fixed,
                    int Rows, const ImportOptions &Options, std::vector<uint8_t> &Pixels,
                    PictureMapping &Mapping);
