// bmp_read.cpp - reading an uncompressed 8-bit Windows BMP of a known size
#include "converter/bmp_read.h"

#include <algorithm>
#include <cstddef>

#include "host/bytes.h"
#include "picture/bmp.h"

// Accepts one BMP layout and copies its pixel rows out in top-down order. The checks in ReadBmp8
// build on each other: signature and length come first so that the header fields can be read
// inside the buffer, and the size match comes before the pixel range is worked out from Width and
// Height. Out is filled after the last check, so a refusal sets Reason and leaves Out as it was.
static constexpr size_t FileHeaderSize = BmpFileHeaderSize;
static constexpr size_t InfoHeaderSize = BmpInfoHeaderSize;

int ReadBmp8(const std::vector<uint8_t> &Bytes, int Width, int Height, Bmp8 &Out,
             std::string &Reason) {
  const size_t Length = Bytes.size();
  if (Length < 2 || Bytes[0] != 'B' || Bytes[1] != 'M') {
    Reason = "not a BMP file";
    return 0;
  }
  if (Length < FileHeaderSize + InfoHeaderSize) {
    Reason = "not a BMP file (" + std::to_string(Length) + " bytes, too short for its headers)";
    return 0;
  }
  const uint8_t *P = Bytes.data();
  const uint8_t *Info = P + BmpFileHeaderSize;
  const uint32_t OffBits = GetU32(P + BmpOffBitsAt);
  const uint32_t InfoSize = GetU32(Info + BmiSizeAt);
  const int32_t FileWidth = GetI32(Info + BmiWidthAt);
  const int32_t FileHeight = GetI32(Info + BmiHeightAt);
  const uint16_t Planes = GetU16(Info + BmiPlanesAt);
  const uint16_t BitCount = GetU16(Info + BmiBitCountAt);
  const uint32_t Compression = GetU32(Info + BmiCompressionAt);
  if (InfoSize != InfoHeaderSize) {
    Reason = "not a Windows BMP with a 40-byte info header (its info header has " +
             std::to_string(InfoSize) + " bytes)";
    return 0;
  }
  if (Planes != 1) {
    Reason = "damaged BMP file (" + std::to_string(Planes) + " planes, 1 expected)";
    return 0;
  }
  if (BitCount != 8 || Compression != 0) {
    Reason = "not an 8-bit uncompressed BMP (" + std::to_string(BitCount) +
             " bits per pixel, compression " + std::to_string(Compression) + ")";
    return 0;
  }
  // A BMP stored top row first carries a negative height, so it is refused here for a positive
  // Height.
  if (FileWidth != Width || FileHeight != Height) {
    Reason = "wrong size: the BMP is " + std::to_string(FileWidth) + " x " +
             std::to_string(FileHeight) + ", the JAM needs " + std::to_string(Width) + " x " +
             std::to_string(Height);
    return 0;
  }
  // Rows of 8-bit pixels are stored padded to a multiple of 4 bytes.
  const uint64_t Stride = (static_cast<uint64_t>(Width) + 3) / 4 * 4;
  // Summed in 64 bits, so an offset near 2^32 cannot wrap round and pass the length check. For 256
  // x 100 pixels at offset 1078, End is 1078 + 25600 = 26678.
  const uint64_t End = static_cast<uint64_t>(OffBits) + Stride * static_cast<uint64_t>(Height);
  if (OffBits < FileHeaderSize + InfoHeaderSize || End > Length) {
    Reason = "damaged BMP file (its pixels at offset " + std::to_string(OffBits) + " need " +
             std::to_string(End) + " bytes, the file has " + std::to_string(Length) + ")";
    return 0;
  }

  Out.Width = Width;
  Out.Height = Height;
  Out.Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
  // The BMP stores the bottom row first.
  for (int Row = 0; Row < Height; ++Row) {
    // Steps by Stride but copies Width bytes, which drops the fill: at Width 5 a stored row takes
    // 8 bytes and 3 are skipped.
    const uint8_t *From = P + OffBits + Stride * static_cast<uint64_t>(Height - 1 - Row);
    std::copy(From, From + Width, Out.Pixels.begin() + static_cast<ptrdiff_t>(Row) * Width);
  }
  return 1;
}
