// import.cpp - any BMP or PNG picture as indexes into the game palette
#include "picture/import.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <new>
#include <stb/stb_image.h>
#ifdef VELMORA_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "host/bytes.h"
#include "picture/bmp.h"
#include "picture/nearest.h"
#include "picture/palette.h"

namespace {
constexpr int PictureWidth = 256;
constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Room in a picture file beyond its pixels: headers, a colour table, a PNG's other chunks.
constexpr uint64_t PictureFileSlack = uint64_t{1} << 20;

// A PNG: the signature, then chunks of a big-endian length, a type, the data and a CRC; the
// first is IHDR, its data the width and height, bit depth, colour type and interlace method.
constexpr size_t PngChunkHeadSize = 8, PngChunkCrcSize = 4;
constexpr size_t PngIhdrAt = sizeof PngSignature + PngChunkHeadSize;
constexpr size_t PngWidthAt = PngIhdrAt, PngHeightAt = PngIhdrAt + 4;
constexpr size_t PngBitDepthAt = PngIhdrAt + 8, PngColourTypeAt = PngIhdrAt + 9;
constexpr size_t PngInterlaceAt = PngIhdrAt + 12;
constexpr size_t PngIhdrSize = 13;
static_assert(PngInterlaceAt + 1 == PngIhdrAt + PngIhdrSize);
static_assert(PngIhdrAt + PngIhdrSize + PngChunkCrcSize <= PictureHeadSize);

uint32_t GetU32Big(const uint8_t *P) {
  return static_cast<uint32_t>(P[0]) << 24 | static_cast<uint32_t>(P[1]) << 16 |
         static_cast<uint32_t>(P[2]) << 8 | P[3];
}

// The fields of the info header, from the start of the file.
constexpr size_t BmpInfoSizeAt = BmpFileHeaderSize + BmiSizeAt;
constexpr size_t BmpWidthAt = BmpFileHeaderSize + BmiWidthAt;
constexpr size_t BmpHeightAt = BmpFileHeaderSize + BmiHeightAt;
constexpr size_t BmpPlanesAt = BmpFileHeaderSize + BmiPlanesAt;
constexpr size_t BmpBitCountAt = BmpFileHeaderSize + BmiBitCountAt;
constexpr size_t BmpCompressionAt = BmpFileHeaderSize + BmiCompressionAt;
constexpr size_t BmpColoursUsedAt = BmpFileHeaderSize + BmiClrUsedAt;
// The OS/2 info header of 12 bytes: 16-bit width and height, then planes and bits per pixel.
constexpr size_t Os2InfoHeaderSize = 12;
constexpr size_t Os2WidthAt = BmpFileHeaderSize + 4;
constexpr size_t Os2HeightAt = BmpFileHeaderSize + 6;
constexpr size_t Os2BitCountAt = BmpFileHeaderSize + 10;
static_assert(Os2BitCountAt + 2 == BmpFileHeaderSize + Os2InfoHeaderSize);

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

int WrongSize(int64_t Width, int64_t Height, int Rows, std::string &Reason) {
  Reason = "wrong size: the picture is " + std::to_string(Width) + " x " + std::to_string(Height) +
           ", " + std::to_string(PictureWidth) + " x " + std::to_string(Rows) + " expected";
  return 0;
}

int IsBmpFile(const uint8_t *Bytes, size_t Size) {
  return Size >= 2 && Bytes[0] == 'B' && Bytes[1] == 'M';
}
int IsPngFile(const uint8_t *Bytes, size_t Size) {
  return Size >= sizeof PngSignature && std::equal(PngSignature, PngSignature + 8, Bytes);
}

// The bytes of a row of Width pixels of BitCount bits in a BMP: a multiple of 4.
uint64_t BmpStride(uint64_t Width, uint64_t BitCount) {
  return (Width * BitCount + 31) / 32 * 4;
}

// What the image data of a PNG of Width x Height, of Channels samples of Depth bits a pixel,
// inflates to: each row one filter byte and its samples, row by row or in the seven passes of
// an interlaced picture.
uint64_t PngRawSize(uint64_t Width, uint64_t Height, uint64_t Channels, uint64_t Depth,
                    int Interlaced) {
  const auto Rows = [&](uint64_t W, uint64_t H) {
    return W == 0 || H == 0 ? 0 : H * (1 + (W * Channels * Depth + 7) / 8);
  };
  if (!Interlaced) return Rows(Width, Height);
  constexpr uint64_t Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t Raw = 0;
  for (const auto &P : Passes)
    Raw += Rows((Width + P[2] - 1 - P[0]) / P[2], (Height + P[3] - 1 - P[1]) / P[3]);
  return Raw;
}
uint64_t PngChannels(uint8_t ColourType) {
  switch (ColourType) {
  case 2:
    return 3; // RGB
  case 4:
    return 2; // grey and alpha
  case 6:
    return 4; // RGBA
  default:
    return 1; // grey, or a palette index
  }
}

// The PNG's chunks all inside the file, and its image data inflating to no more than its pixels
// need, checked with a decoder held to that size: stb_image's own would grow its buffer to
// whatever the data gives, and reserve a chunk's stated length before reading it.
int PngIsBounded(const uint8_t *Bytes, size_t Size, std::string &Reason) {
  const auto Damaged = [&](const std::string &Detail) {
    Reason = "damaged PNG file (" + Detail + ")";
    return 0;
  };
  if (Size < PngIhdrAt + PngIhdrSize + PngChunkCrcSize ||
      GetU32Big(Bytes + sizeof PngSignature) != PngIhdrSize ||
      !std::equal(Bytes + sizeof PngSignature + 4, Bytes + PngIhdrAt, "IHDR"))
    return Damaged("no IHDR chunk first");
  const uint64_t Raw = PngRawSize(GetU32Big(Bytes + PngWidthAt), GetU32Big(Bytes + PngHeightAt),
                                  PngChannels(Bytes[PngColourTypeAt]), Bytes[PngBitDepthAt],
                                  Bytes[PngInterlaceAt] != 0);
  std::vector<uint8_t> Data;
  size_t At = sizeof PngSignature;
  for (;;) {
    if (Size - At < PngChunkHeadSize + PngChunkCrcSize) return Damaged("cut short, no IEND chunk");
    const uint64_t Length = GetU32Big(Bytes + At);
    const uint8_t *Type = Bytes + At + 4;
    if (Length > Size - At - PngChunkHeadSize - PngChunkCrcSize)
      return Damaged("a chunk of " + std::to_string(Length) + " bytes at " + std::to_string(At) +
                     " runs past the end of the file");
    if (std::equal(Type, Type + 4, "IDAT")) Data.insert(Data.end(), Type + 4, Type + 4 + Length);
    At += PngChunkHeadSize + Length + PngChunkCrcSize;
    if (std::equal(Type, Type + 4, "IEND")) break;
  }
  // One byte more than the pixels need: a stream that fills it holds too much.
  std::vector<char> Inflated(static_cast<size_t>(Raw) + 1);
#ifdef VELMORA_LIBDEFLATE
  // Five times as fast as stb_image's inflate, where it is there.
  libdeflate_decompressor *Decompressor = libdeflate_alloc_decompressor();
  if (!Decompressor) throw std::bad_alloc();
  size_t Got = 0;
  const libdeflate_result Result = libdeflate_zlib_decompress(
      Decompressor, Data.data(), Data.size(), Inflated.data(), Inflated.size(), &Got);
  libdeflate_free_decompressor(Decompressor);
  if (Result != LIBDEFLATE_SUCCESS || Got > Raw)
#else
  const int Got = Data.size() > INT_MAX || Inflated.size() > INT_MAX
                      ? -1
                      : stbi_zlib_decode_buffer(Inflated.data(), static_cast<int>(Inflated.size()),
                                                reinterpret_cast<const char *>(Data.data()),
                                                static_cast<int>(Data.size()));
  if (Got < 0 || static_cast<uint64_t>(Got) > Raw)
#endif
    return Damaged("its image data is not a deflate stream of at most the " + std::to_string(Raw) +
                   " bytes its pixels need");
  return 1;
}

int IsPlainBmp8(const uint8_t *Bytes, size_t Size) {
  return Size >= BmpFileHeaderSize + BmpInfoHeaderSize && Bytes[0] == 'B' && Bytes[1] == 'M' &&
         GetU32(Bytes + BmpInfoSizeAt) >= BmpInfoHeaderSize && GetU16(Bytes + BmpBitCountAt) == 8 &&
         GetU32(Bytes + BmpCompressionAt) == 0;
}

// An uncompressed 8-bit BMP: its colour table decides, entry by entry, whether the indexes stay.
// The pixels mapped by colour (Fixed -1) dithered and counted, Keep as MapColours takes it.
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

int ReadPlainBmp8(const uint8_t *Bytes, size_t Size, int Rows, const ImportOptions &Options,
                  std::vector<uint8_t> &Pixels, PictureMapping &Mapping, std::string &Reason) {
  const uint8_t *Keep = Options.Keep;
  const uint32_t InfoSize = GetU32(Bytes + BmpInfoSizeAt);
  const int64_t Width = GetI32(Bytes + BmpWidthAt);
  const int64_t Height = GetI32(Bytes + BmpHeightAt);
  const uint16_t Planes = GetU16(Bytes + BmpPlanesAt);
  const uint32_t ColoursUsed = GetU32(Bytes + BmpColoursUsedAt);
  const uint32_t OffBits = GetU32(Bytes + BmpOffBitsAt);
  if (Planes != 1) {
    Reason = "damaged BMP file (" + std::to_string(Planes) + " planes, 1 expected)";
    return 0;
  }
  // A negative height stores the top row first.
  if (Width != PictureWidth || (Height != Rows && Height != -Rows))
    return WrongSize(Width, Height < 0 ? -Height : Height, Rows, Reason);
  const uint32_t Colours = ColoursUsed == 0 ? 256 : ColoursUsed;
  if (Colours > 256) {
    Reason =
        "damaged BMP file (a colour table of " + std::to_string(Colours) + " colours, 256 at most)";
    return 0;
  }
  const uint64_t TableAt = BmpFileHeaderSize + static_cast<uint64_t>(InfoSize);
  const uint64_t TableEnd = TableAt + 4 * static_cast<uint64_t>(Colours);
  const uint64_t End = static_cast<uint64_t>(OffBits) + static_cast<uint64_t>(PictureWidth) * Rows;
  if (OffBits < TableEnd || End > Size) {
    Reason = "damaged BMP file (a colour table of " + std::to_string(Colours) + " colours at " +
             std::to_string(TableAt) + " and pixels at " + std::to_string(OffBits) + " need " +
             std::to_string(std::max(TableEnd, End)) + " bytes, the file has " +
             std::to_string(Size) + ")";
    return 0;
  }

  std::array<uint32_t, 256> Used{};
  for (uint64_t At = OffBits; At < End; ++At)
    ++Used[Bytes[At]];
  std::array<uint8_t, 256> Index{};
  std::array<uint32_t, 256> Remapped{}; // the entry's colour, plus 1 << 24, when it is mapped
  for (uint32_t i = 0; i < 256; ++i) {
    if (Used[i] == 0) continue;
    if (i >= Colours) {
      Reason = "damaged BMP file (pixel value " + std::to_string(i) +
               " lies beyond its colour table of " + std::to_string(Colours) + " colours)";
      return 0;
    }
    const uint8_t *Entry = Bytes + TableAt + 4 * i; // blue, green, red, unused
    const uint32_t Colour =
        static_cast<uint32_t>(Entry[2]) << 16 | static_cast<uint32_t>(Entry[1]) << 8 | Entry[0];
    if (Colour == GamePalette[i]) {
      Index[i] = static_cast<uint8_t>(i);
      continue;
    }
    Index[i] = NearestPaletteIndex(Colour);
    Remapped[i] = Colour | 1u << 24;
  }

  // Rows of 256 bytes need no padding to a multiple of 4.
  const auto RowAt = [&](int Row) {
    const int Stored = Height < 0 ? Row : Rows - 1 - Row;
    return Bytes + OffBits + static_cast<size_t>(Stored) * PictureWidth;
  };
  const size_t Count = static_cast<size_t>(PictureWidth) * static_cast<size_t>(Rows);
  if (Options.Dither &&
      std::any_of(Remapped.begin(), Remapped.end(), [](uint32_t R) { return R != 0; })) {
    std::vector<uint32_t> Colours(Count);
    std::vector<int16_t> Fixed(Count);
    for (int Row = 0; Row < Rows; ++Row)
      for (size_t Col = 0; Col < PictureWidth; ++Col) {
        const uint8_t Value = RowAt(Row)[Col];
        const size_t At = static_cast<size_t>(Row) * PictureWidth + Col;
        Colours[At] = Remapped[Value] ? Remapped[Value] & 0xFFFFFF : GamePalette[Value];
        Fixed[At] = Remapped[Value] ? int16_t{-1} : Value;
      }
    DitherAndCount(Colours, Fixed, Rows, Options, Pixels, Mapping);
    return 1;
  }
  Pixels.resize(Count);
  Tally Counted;
  for (int Row = 0; Row < Rows; ++Row) {
    const uint8_t *From = RowAt(Row);
    const size_t First = static_cast<size_t>(Row) * PictureWidth;
    for (size_t Col = 0; Col < PictureWidth; ++Col) {
      const uint8_t Value = From[Col];
      uint8_t &To = Pixels[First + Col];
      To = Index[Value];
      if (!Remapped[Value]) continue;
      const int Kept = Keep && GamePalette[Keep[First + Col]] == GamePalette[To];
      if (Kept) To = Keep[First + Col];
      Counted.Add(Remapped[Value] & 0xFFFFFF, To, Kept);
    }
  }
  Mapping = Counted.Result();
  return 1;
}

struct StbFree {
  void operator()(stbi_uc *Data) const { stbi_image_free(Data); }
};

// stb_image takes the bytes past the end of a BMP as zeros; a BMP cut short is refused here.
int BmpIsWhole(const uint8_t *Bytes, size_t Size, std::string &Reason) {
  const uint32_t InfoSize = Size >= BmpFileHeaderSize + 4 ? GetU32(Bytes + BmpInfoSizeAt) : 0;
  const uint64_t HeadEnd =
      BmpFileHeaderSize + (InfoSize == Os2InfoHeaderSize ? Os2InfoHeaderSize : BmpInfoHeaderSize);
  if (Size < HeadEnd) {
    Reason = "damaged BMP file (" + std::to_string(Size) + " bytes, too short for its headers)";
    return 0;
  }
  uint64_t Width = 0, Height = 0, BitCount = 0;
  if (InfoSize == Os2InfoHeaderSize) {
    Width = GetU16(Bytes + Os2WidthAt);
    Height = GetU16(Bytes + Os2HeightAt);
    BitCount = GetU16(Bytes + Os2BitCountAt);
  } else if (InfoSize >= BmpInfoHeaderSize) {
    const uint32_t Compression = GetU32(Bytes + BmpCompressionAt);
    // Run-length coded pixels have no fixed size (and the decoder refuses them).
    if (Compression != 0 && Compression != 3 && Compression != 6) return 1;
    const int32_t SignedHeight = GetI32(Bytes + BmpHeightAt);
    Width = static_cast<uint32_t>(std::abs(static_cast<int64_t>(GetI32(Bytes + BmpWidthAt))));
    Height = static_cast<uint64_t>(std::abs(static_cast<int64_t>(SignedHeight)));
    BitCount = GetU16(Bytes + BmpBitCountAt);
  } else {
    return 1;
  }
  const uint64_t End = GetU32(Bytes + BmpOffBitsAt) + BmpStride(Width, BitCount) * Height;
  if (End <= Size) return 1;
  Reason = "damaged BMP file (its pixels need " + std::to_string(End) + " bytes, the file has " +
           std::to_string(Size) + ")";
  return 0;
}

// Any other BMP or PNG, decoded to red, green and blue, every pixel mapped by its colour.
int ReadByColour(const uint8_t *Bytes, size_t Size, int Rows, const ImportOptions &Options,
                 std::vector<uint8_t> &Pixels, PictureMapping &Mapping, std::string &Reason) {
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
  if (IsPngFile(Bytes, Size) && !PngIsBounded(Bytes, Size, Reason)) return 0;
  std::unique_ptr<stbi_uc, StbFree> Rgb(
      stbi_load_from_memory(Bytes, Length, &Width, &Height, &Channels, 3));
  if (!Rgb) {
    Reason = std::string("damaged or unsupported picture (") + stbi_failure_reason() + ")";
    return 0;
  }
  if (Width != PictureWidth || Height != Rows) return WrongSize(Width, Height, Rows, Reason);

  const size_t Count = static_cast<size_t>(PictureWidth) * static_cast<size_t>(Rows);
  if (Options.Dither) {
    std::vector<uint32_t> Colours(Count);
    for (size_t i = 0; i < Count; ++i) {
      const stbi_uc *P = Rgb.get() + 3 * i;
      Colours[i] = static_cast<uint32_t>(P[0]) << 16 | static_cast<uint32_t>(P[1]) << 8 | P[2];
    }
    Rgb.reset();
    DitherAndCount(Colours, std::vector<int16_t>(Count, -1), Rows, Options, Pixels, Mapping);
    return 1;
  }
  Pixels.resize(Count);
  MapColours(Rgb.get(), Pixels.size(), Pixels.data(), Mapping, Options.Keep);
  return 1;
}
} // namespace

uint64_t LargestPictureFile(const uint8_t *Head, size_t HeadSize, int Rows) {
  const uint64_t Pixels = static_cast<uint64_t>(Rows > 0 ? Rows : 0);
  if (IsPngFile(Head, HeadSize)) {
    // Without a header, what the largest samples need: 16-bit RGBA.
    const int HasHeader = HeadSize >= PngIhdrAt + PngIhdrSize;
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
  uint8_t LastIndex = 0;
  for (size_t i = 0; i < Count; ++i) {
    const uint8_t *P = Rgb + 3 * i;
    const uint32_t Colour =
        static_cast<uint32_t>(P[0]) << 16 | static_cast<uint32_t>(P[1]) << 8 | P[2];
    if (Colour != Last) {
      Last = Colour;
      LastIndex = NearestPaletteIndex(Colour);
    }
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
  const uint64_t Largest = LargestPictureFile(Bytes, Size, Rows);
  if (Size > Largest) {
    Reason = "too large: " + std::to_string(Size) + " bytes, more than a picture of 256 x " +
             std::to_string(Rows) + " can take (" + std::to_string(Largest) + ")";
    return 0;
  }
  if (IsBmp && !IsPlainBmp8(Bytes, Size) && !BmpIsWhole(Bytes, Size, Reason)) return 0;
  const int Read = IsPlainBmp8(Bytes, Size)
                       ? ReadPlainBmp8(Bytes, Size, Rows, Options, Pixels, Mapping, Reason)
                       : ReadByColour(Bytes, Size, Rows, Options, Pixels, Mapping, Reason);
  if (!Read) Pixels.clear();
  return Read;
}

std::string DescribeMapping(const PictureMapping &Mapping) {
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
