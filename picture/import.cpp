// import.cpp - any BMP or PNG picture as indexes into the game palette: which reader a file
// goes to, and the decode by colour of all but plain 8-bit BMPs
#include "picture/import.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <stb/stb_image.h>

#include "host/bytes.h"
#include "picture/bmp8.h"
#include "picture/import_internal.h"
#include "picture/png_bounds.h"

// Turns a BMP or PNG in memory into palette indexes for a picture of PictureWidth x Rows.
// ImportPicture checks the signature and the size limit, then sends plain 8-bit BMPs to
// ReadPlainBmp8 and the rest to ReadByColour, which decodes to RGB and either maps each pixel by
// itself or hands all of them to DitherAndCount. Both readers fill Pixels and a PictureMapping,
// which DescribeMapping puts into words. LargestPictureFile needs only the head of a file, and the
// assertion here keeps a PNG's whole IHDR chunk within that head.
static_assert(PngIhdrAt + PngIhdrSize + PngChunkCrcSize <= PictureHeadSize);

// Returns 0 so that a reader can fail with "return WrongSize(...)". The sizes are 64-bit, so a
// negated 32-bit height still fits.
int WrongSize(int64_t Width, int64_t Height, int Rows, std::string &Reason) {
  Reason = "wrong size: the picture is " + std::to_string(Width) + " x " + std::to_string(Height) +
           ", " + std::to_string(PictureWidth) + " x " + std::to_string(Rows) + " expected";
  return 0;
}

// Colours and Fixed each hold one entry per pixel, 256 x Rows of them. Keep is applied only after
// dithering: it swaps an index for another of the same colour, so the spread errors still hold.
// Fixed pixels are neither swapped nor counted.
void DitherAndCount(const std::vector<uint32_t> &Colours, const std::vector<int16_t> &Fixed,
                    int Rows, const ImportOptions &Options, std::vector<uint8_t> &Pixels,
                    PictureMapping &Mapping) {
  Pixels.resize(Colours.size());
  DitherToPalette(Colours.data(), Fixed.data(), Rows, Options.Limits, Pixels.data());
  Tally Counted;
  for (size_t i = 0; i < Pixels.size(); ++i) {
    if (Fixed[i] >= 0) continue;
    const int Kept = Options.Keep && GamePalette[Options.Keep[i]] == GamePalette[Pixels[i]];
    if (Kept) Pixels[i] = Options.Keep[i];
    Counted.Add(Colours[i], Pixels[i], Kept);
  }
  Mapping = Counted.Result();
  Mapping.Dithered = 1;
}

namespace {
// Room in a picture file beyond its pixels: headers, a colour table, a PNG's other chunks.
constexpr uint64_t PictureFileSlack = uint64_t{1} << 20;

struct StbFree {
  void operator()(stbi_uc *Data) const { stbi_image_free(Data); }
};

// Any other BMP or PNG, decoded to red, green and blue, every pixel mapped by its colour.
int ReadByColour(const uint8_t *Bytes, size_t Size, int Rows, const ImportOptions &Options,
                 std::vector<uint8_t> &Pixels, PictureMapping &Mapping, std::string &Reason) {
  // stb_image takes the length as an int.
  if (Size > INT_MAX) {
    Reason = "too large for a picture (" + std::to_string(Size) + " bytes)";
    return 0;
  }
  const int Length = static_cast<int>(Size);
  int Width = 0, Height = 0, Channels = 0;
  // The size is known before anything is decoded, so a picture of another size costs nothing.
  if (!stbi_info_from_memory(Bytes, Length, &Width, &Height, &Channels)) {
    Reason = std::string("damaged or unsupported picture (") + stbi_failure_reason() + ")";
    return 0;
  }
  // The decoder gives a BMP stored top row first a negative height.
  Height = std::abs(Height);
  if (Width != PictureWidth || Height != Rows) return WrongSize(Width, Height, Rows, Reason);
  // Checked before the load below, so that a PNG PngIsBounded refuses is never decoded.
  if (IsPngFile(Bytes, Size) && !PngIsBounded(Bytes, Size, Reason)) return 0;
  // The last argument asks for 3 channels whatever the file holds, which the steps of 3 bytes per
  // pixel below depend on.
  std::unique_ptr<stbi_uc, StbFree> Rgb(
      stbi_load_from_memory(Bytes, Length, &Width, &Height, &Channels, 3));
  if (!Rgb) {
    Reason = std::string("damaged or unsupported picture (") + stbi_failure_reason() + ")";
    return 0;
  }
  // The load wrote Width and Height anew, and the loops below index the decoded data by the
  // expected size.
  if (Width != PictureWidth || Height != Rows) return WrongSize(Width, Height, Rows, Reason);

  const size_t Count = static_cast<size_t>(PictureWidth) * static_cast<size_t>(Rows);
  if (Options.Dither) {
    std::vector<uint32_t> Colours(Count);
    for (size_t i = 0; i < Count; ++i) {
      const stbi_uc *P = Rgb.get() + 3 * i;
      Colours[i] = static_cast<uint32_t>(P[0]) << 16 | static_cast<uint32_t>(P[1]) << 8 | P[2];
    }
    // Frees the decoded picture before dithering allocates its own buffers.
    Rgb.reset();
    DitherAndCount(Colours, std::vector<int16_t>(Count, -1), Rows, Options, Pixels, Mapping);
    return 1;
  }
  Pixels.resize(Count);
  MapColours(Rgb.get(), Pixels.size(), Pixels.data(), Mapping, Options.Keep);
  return 1;
}
} // namespace

// Returns 0 when the head is neither BMP nor PNG. For a BMP of 256 rows at 8 bits the limit is
// 1048576 + 256 * 256 = 1114112 bytes.
uint64_t LargestPictureFile(const uint8_t *Head, size_t HeadSize, int Rows) {
  const uint64_t Pixels = static_cast<uint64_t>(Rows > 0 ? Rows : 0);
  if (IsPngFile(Head, HeadSize)) {
    // Without a header, what the largest samples need: 16-bit RGBA.
    const int HasHeader = HeadSize >= PngIhdrAt + PngIhdrSize;
    // The return below adds the cost of storing Raw uncompressed: for 200000 bytes, 5 * 4 for
    // blocks, 6 for the stream and 12 * 25 for chunks, 326 in all.
    const uint64_t Raw =
        HasHeader
            ? PngRawSize(PictureWidth, Pixels, PngChannels(Head[PngColourTypeAt]),
                         std::min<uint8_t>(Head[PngBitDepthAt], 16), Head[PngInterlaceAt] != 0)
            : PngRawSize(PictureWidth, Pixels, 4, 16, 1);
    // Stored without compression: 5 bytes for each block of at most 65535, and the stream's own
    // 6; a chunk head and CRC for each 8 KiB, about the smallest IDAT chunks encoders write.
    return PictureFileSlack + Raw + 5 * (Raw / 65535 + 1) + 6 + 12 * (Raw / 8192 + 1);
  }
  if (!IsBmpFile(Head, HeadSize)) return 0;
  // Stands when the head is too short to give a bit count; it is also the cap below, so a header's
  // larger claim cannot raise the limit.
  uint64_t BitCount = 32;
  if (HeadSize >= BmpInfoSizeAt + 4 && GetU32(Head + BmpInfoSizeAt) == Os2InfoHeaderSize &&
      HeadSize >= Os2BitCountAt + 2)
    BitCount = GetU16(Head + Os2BitCountAt);
  else if (HeadSize >= BmpBitCountAt + 2)
    BitCount = GetU16(Head + BmpBitCountAt);
  return PictureFileSlack + BmpStride(PictureWidth, std::min<uint64_t>(BitCount, 32)) * Pixels;
}

void MapColours(const uint8_t *Rgb, size_t Count, uint8_t *Indexes, PictureMapping &Mapping,
                const uint8_t *Keep) {
  Tally Counted;
  // Neighbouring pixels mostly share their colour.
  uint32_t Last = UINT32_MAX;
  // Not used before it is set: Last starts above every 24-bit colour, so the first pixel always
  // does the lookup.
  uint8_t LastIndex = 0;
  for (size_t i = 0; i < Count; ++i) {
    const uint8_t *P = Rgb + 3 * i;
    const uint32_t Colour =
        static_cast<uint32_t>(P[0]) << 16 | static_cast<uint32_t>(P[1]) << 8 | P[2];
    if (Colour != Last) {
      Last = Colour;
      LastIndex = NearestPaletteIndex(Colour);
    }
    // Where the palette holds one colour at several indexes, the index already in Keep wins over
    // the one looked up, so an unchanged pixel keeps its index.
    const int Kept = Keep && GamePalette[Keep[i]] == GamePalette[LastIndex];
    Indexes[i] = Kept ? Keep[i] : LastIndex;
    Counted.Add(Colour, Indexes[i], Kept);
  }
  Mapping = Counted.Result();
}

int ImportPicture(const uint8_t *Bytes, size_t Size, int Rows, std::vector<uint8_t> &Pixels,
                  PictureMapping &Mapping, std::string &Reason, const uint8_t *Keep) {
  ImportOptions Options;
  Options.Keep = Keep;
  return ImportPicture(Bytes, Size, Rows, Pixels, Mapping, Reason, Options);
}

int ImportPicture(const uint8_t *Bytes, size_t Size, int Rows, std::vector<uint8_t> &Pixels,
                  PictureMapping &Mapping, std::string &Reason, const ImportOptions &Options) {
  Pixels.clear();
  Mapping = PictureMapping();
  const int IsBmp = IsBmpFile(Bytes, Size), IsPng = IsPngFile(Bytes, Size);
  if (!IsBmp && !IsPng) {
    Reason = "not a BMP or PNG picture";
    return 0;
  }
  // Not 0 here, as the signature was tested above. ReadPictureFile makes the same test before
  // reading a file whole; this one covers bytes from any caller.
  const uint64_t Largest = LargestPictureFile(Bytes, Size, Rows);
  if (Size > Largest) {
    Reason = "too large: " + std::to_string(Size) + " bytes, more than a picture of 256 x " +
             std::to_string(Rows) + " can take (" + std::to_string(Largest) + ")";
    return 0;
  }
  // Plain 8-bit BMPs skip BmpIsWhole because ReadPlainBmp8 compares the end of its pixels with
  // Size itself.
  if (IsBmp && !IsPlainBmp8(Bytes, Size) && !BmpIsWhole(Bytes, Size, Reason)) return 0;
  const int Read = IsPlainBmp8(Bytes, Size)
                       ? ReadPlainBmp8(Bytes, Size, Rows, Options, Pixels, Mapping, Reason)
                       : ReadByColour(Bytes, Size, Rows, Options, Pixels, Mapping, Reason);
  if (!Read) Pixels.clear();
  return Read;
}

std::string DescribeMapping(const PictureMapping &Mapping) {
  // Empty when no pixel changed colour or fell on a duplicate, even after dithering.
  if (Mapping.ChangedPixels == 0 && Mapping.DuplicatePixels == 0) return "";
  char Largest[32];
  std::snprintf(Largest, sizeof Largest, "%.1f", Mapping.LargestDistance);
  std::string Text = std::string(Mapping.Dithered ? "dithered to" : "mapped to") +
                     " the game palette by colour: " + std::to_string(Mapping.ChangedPixels) +
                     " pixels changed colour, the largest distance " + Largest;
  if (Mapping.DuplicatePixels == 0)
    Text += ", none on a colour the palette holds at several indexes";
  else
    Text += ", " + std::to_string(Mapping.DuplicatePixels) +
            " on a colour the palette holds at several indexes (the lowest index taken)";
  return Text;
}
