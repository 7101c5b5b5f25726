// bmp8.cpp - a BMP's size check, and the reader of plain 8-bit BMPs
#include "picture/bmp8.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "host/bytes.h"
#include "picture/import_internal.h"

// Decides which BMPs can be read and turns uncompressed 8-bit ones into game palette indexes
// without a decoder. ImportPicture asks IsPlainBmp8 first: a plain file goes to ReadPlainBmp8,
// which checks its own ranges, while any other BMP must pass BmpIsWhole before it is decoded by
// colour. ReadPlainBmp8 reads header fields without a size test, so IsPlainBmp8 must have accepted
// the same bytes. Table entries that match the palette keep their index; the others are mapped or
// dithered.
int IsBmpFile(const uint8_t *Bytes, size_t Size) {
  return Size >= 2 && Bytes[0] == 'B' && Bytes[1] == 'M';
}

// Rounds the row's bits up to whole 32-bit words, then counts 4 bytes for each: 3 pixels of 24
// bits are 72 bits, (72 + 31) / 32 = 3 words, 12 bytes.
uint64_t BmpStride(uint64_t Width, uint64_t BitCount) {
  return (Width * BitCount + 31) / 32 * 4;
}

// The size test comes first, so the field reads after it stay within the 54 bytes of the two
// headers. Longer info headers pass too, as they begin with the same fields; the 12-byte OS/2
// header does not.
int IsPlainBmp8(const uint8_t *Bytes, size_t Size) {
  return Size >= BmpFileHeaderSize + BmpInfoHeaderSize && Bytes[0] == 'B' && Bytes[1] == 'M' &&
         GetU32(Bytes + BmpInfoSizeAt) >= BmpInfoHeaderSize && GetU16(Bytes + BmpBitCountAt) == 8 &&
         GetU32(Bytes + BmpCompressionAt) == 0;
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
  // Summed in 64 bits, because InfoSize comes from the file and could wrap a 32-bit sum. With a
  // 40-byte header and 256 colours the table runs from 54 to 1078.
  const uint64_t TableAt = BmpFileHeaderSize + static_cast<uint64_t>(InfoSize);
  const uint64_t TableEnd = TableAt + 4 * static_cast<uint64_t>(Colours);
  const uint64_t End = static_cast<uint64_t>(OffBits) + static_cast<uint64_t>(PictureWidth) * Rows;
  // Past this test TableEnd <= OffBits <= End <= Size for a Rows of 0 or more, which the pixel and
  // table reads below rely on.
  if (OffBits < TableEnd || End > Size) {
    Reason = "damaged BMP file (a colour table of " + std::to_string(Colours) + " colours at " +
             std::to_string(TableAt) + " and pixels at " + std::to_string(OffBits) + " need " +
             std::to_string(std::max(TableEnd, End)) + " bytes, the file has " +
             std::to_string(Size) + ")";
    return 0;
  }

  // Only entries that some pixel uses are judged below, so a stray colour in an unused entry
  // neither refuses the file nor sets off dithering.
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
    // An entry with the palette's own colour for i keeps i, even where the palette holds that
    // colour at another index too; a lookup by colour could move it.
    if (Colour == GamePalette[i]) {
      Index[i] = static_cast<uint8_t>(i);
      continue;
    }
    Index[i] = NearestPaletteIndex(Colour);
    // Bit 24 marks the entry as mapped even when its colour is black: 0x000000 is stored as
    // 0x01000000, and 0 is left to mean unchanged.
    Remapped[i] = Colour | 1u << 24;
  }

  // Rows of 256 bytes need no padding to a multiple of 4.
  const auto RowAt = [&](int Row) {
    // Stored bottom row first, picture row 0 of 4 is stored row 3.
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

int BmpIsWhole(const uint8_t *Bytes, size_t Size, std::string &Reason) {
  // A file too short for the size field counts as InfoSize 0, which asks for the full 54 bytes and
  // so is refused just below.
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
    // Widened before std::abs, since -2147483648 has no positive 32-bit counterpart.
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
