// import.h - any BMP or PNG picture as indexes into the game palette
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/dither.h"

// What the import did to a picture's colours.
struct PictureMapping {
  // Pixels whose colour is not the colour they got.
  uint32_t ChangedPixels = 0;
  // The largest redmean distance between a pixel's colour and the colour it got.
  double LargestDistance = 0;
  // Pixels that got a colour the palette holds at several indexes (the lowest one).
  uint32_t DuplicatePixels = 0;
  // 1 when the pixels mapped by colour were dithered.
  int Dithered = 0;
};

// How ImportPicture maps the pixels it maps by colour.
struct ImportOptions {
  // As ImportPicture's Keep.
  const uint8_t *Keep = nullptr;
  // Floyd-Steinberg error diffusion in the redmean distance, rows in turn each way (see
  // DitherToPalette), within Limits.
  int Dither = 0;
  std::vector<ColourLimit> Limits;
};

// How many of a picture file's first bytes LargestPictureFile looks at, at most.
inline constexpr size_t PictureHeadSize = 64;
// The most bytes a picture file whose first bytes are Head (the whole file, or at least
// PictureHeadSize bytes of it) may have as a picture of 256 x Rows: the pixels in the form its
// header gives (a PNG's as stored without compression) and 1 MiB for its headers, colour table
// and anything else it carries. 0 when it is neither a BMP nor a PNG.
uint64_t LargestPictureFile(const uint8_t *Head, size_t HeadSize, int Rows);

// The picture in Bytes (a BMP or a PNG) as Pixels, 256 x Rows palette indexes, top row first.
// Pixels of an 8-bit BMP whose colour table entry is the game palette's colour at the same
// index keep that index. Every other pixel (other colour tables, truecolour BMPs, any PNG; an
// alpha channel is ignored) becomes the nearest palette colour under the redmean distance, of
// equally near entries the lowest index; but with Keep, the indexes of the picture it replaces
// (256 x Rows, top row first), such a pixel keeps Keep's index when that has the same colour,
// so that a picture saved again in another form changes nothing. 0 with Reason (naming the size
// expected for a picture of another size) and Pixels empty when the picture is refused: also
// when it is larger than LargestPictureFile allows, or a PNG's data would inflate beyond what
// its pixels need (so the decoder never holds more than the picture needs).
int ImportPicture(const uint8_t *Bytes, size_t Size, int Rows, std::vector<uint8_t> &Pixels,
                  PictureMapping &Mapping, std::string &Reason, const uint8_t *Keep = nullptr);
// The same with its options: Keep, and dithering.
int ImportPicture(const uint8_t *Bytes, size_t Size, int Rows, std::vector<uint8_t> &Pixels,
                  PictureMapping &Mapping, std::string &Reason, const ImportOptions &Options);

// Count pixels of red, green and blue bytes as the nearest palette indexes, as ImportPicture
// maps a truecolour picture (Keep as there, Count indexes).
void MapColours(const uint8_t *Rgb, size_t Count, uint8_t *Indexes, PictureMapping &Mapping,
                const uint8_t *Keep = nullptr);

// The report on a mapping that was not exact, without a line feed; empty when every pixel kept
// its colour at an index of its own.
std::string DescribeMapping(const PictureMapping &Mapping);
