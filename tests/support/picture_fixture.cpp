// picture_fixture.cpp - test support: pictures in the forms paint programs save
#include "support/picture_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
// The PNG writer, private to this file so that no other copy of it can clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "host/bytes.h"
#include "picture/bmp.h"
#include "picture/palette.h"
#include "support/jam_fixture.h"
#include "support/random.h"

// Builds BMP and PNG files in memory from 0xRRGGBB colours, and holds a plain nearest-colour
// search and a BMP header writer. The BMP builders store a colour's low byte, blue, first; the PNG
// builders start with red. Ordinary PNGs come from the stb writer, while BuildPngOfStream wraps a
// ready zlib stream in chunks, which lets a header and its data be chosen separately.
// BuildInterlacedPng takes that second path, with its rows compressed by ZlibOf, and
// ZeroBombStream writes a zlib stream bit by bit in the form that path accepts.
Rgb ColoursOf(const std::vector<uint8_t> &Indexes) {
  Rgb Colours;
  for (uint8_t Index : Indexes)
    Colours.push_back(GamePalette[Index]);
  return Colours;
}

std::vector<uint8_t> BuildTruecolourBmp(int Width, int Height, const Rgb &Colours, int BitCount) {
  const int Rows = Height < 0 ? -Height : Height;
  const size_t Bytes = static_cast<size_t>(BitCount / 8);
  // At 24 bits a row of 5 pixels is 15 bytes, padded to 16; at 32 bits no padding arises.
  const size_t Stride = (static_cast<size_t>(Width) * Bytes + 3) / 4 * 4;
  std::vector<uint8_t> File(54 + Stride * static_cast<size_t>(Rows), 0);
  File[0] = 'B';
  File[1] = 'M';
  PutU32(&File[2], static_cast<uint32_t>(File.size()));
  PutU32(&File[10], 54);
  PutU32(&File[14], 40);
  PutU32(&File[18], static_cast<uint32_t>(Width));
  PutU32(&File[22], static_cast<uint32_t>(Height));
  PutU16(&File[26], 1);
  PutU16(&File[28], static_cast<uint16_t>(BitCount));
  for (int Row = 0; Row < Rows; ++Row) {
    // Colours run top row first, but a positive height means the file starts with the bottom row:
    // with 3 rows, file row 0 comes from row 2.
    const int From = Height < 0 ? Row : Rows - 1 - Row;
    for (int Col = 0; Col < Width; ++Col) {
      const uint32_t C = Colours[static_cast<size_t>(From * Width + Col)];
      uint8_t *P = &File[54 + Stride * static_cast<size_t>(Row) + Bytes * static_cast<size_t>(Col)];
      P[0] = static_cast<uint8_t>(C);
      P[1] = static_cast<uint8_t>(C >> 8);
      P[2] = static_cast<uint8_t>(C >> 16);
      if (Bytes == 4) P[3] = 0xFF;
    }
  }
  return File;
}

// The file keeps room for 256 entries even when Table is shorter, so the pixels stay at the offset
// BuildBmp wrote. With 16 colours the header says 16, and slots 16 to 255 turn black in place of
// the game palette.
std::vector<uint8_t> BuildBmpWithTable(int Width, int Height, const std::vector<uint8_t> &Pixels,
                                       const Rgb &Table) {
  std::vector<uint8_t> File = BuildBmp(Width, Height, Pixels);
  PutU32(&File[46], static_cast<uint32_t>(Table.size()));
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t C = i < Table.size() ? Table[i] : 0;
    File[54 + 4 * i] = static_cast<uint8_t>(C);
    File[55 + 4 * i] = static_cast<uint8_t>(C >> 8);
    File[56 + 4 * i] = static_cast<uint8_t>(C >> 16);
  }
  return File;
}

namespace {
// The stb writer hands its output to this callback, with the vector as Context; appending keeps
// the file whole however many calls it makes.
void Append(void *Context, void *Data, int Size) {
  auto *Out = static_cast<std::vector<uint8_t> *>(Context);
  const auto *Bytes = static_cast<const uint8_t *>(Data);
  Out->insert(Out->end(), Bytes, Bytes + Size);
}
} // namespace

std::vector<uint8_t> BuildPng(int Width, int Height, const Rgb &Colours, int Channels,
                              uint32_t Seed) {
  FixtureRandom Random(Seed);
  std::vector<uint8_t> Samples;
  for (uint32_t C : Colours) {
    Samples.push_back(static_cast<uint8_t>(C >> 16));
    if (Channels == 1) continue;
    Samples.push_back(static_cast<uint8_t>(C >> 8));
    Samples.push_back(static_cast<uint8_t>(C));
    if (Channels == 4) Samples.push_back(Random.Byte());
  }
  std::vector<uint8_t> Png;
  // The last argument is the length of a row in bytes; the samples are packed without padding.
  // Colours must hold Width * Height entries, or the writer reads past the samples.
  stbi_write_png_to_func(Append, &Png, Width, Height, Channels, Samples.data(), Width * Channels);
  return Png;
}

namespace {
// The CRC-32 that PNG uses, bit by bit with the reflected polynomial: it starts from all ones and
// is inverted at the end.
uint32_t Crc32(const uint8_t *Bytes, size_t Size) {
  uint32_t Crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < Size; ++i) {
    Crc ^= Bytes[i];
    for (int k = 0; k < 8; ++k)
      Crc = Crc & 1 ? (Crc >> 1) ^ 0xEDB88320u : Crc >> 1;
  }
  return ~Crc;
}
void PutU32Big(std::vector<uint8_t> &Out, uint32_t V) {
  for (int Shift = 24; Shift >= 0; Shift -= 8)
    Out.push_back(static_cast<uint8_t>(V >> Shift));
}
// The length counts Data alone, while the CRC covers the type and Data. An empty IEND thus has
// length 0 and CRC AE 42 60 82.
void AppendChunk(std::vector<uint8_t> &Png, const char *Type, const std::vector<uint8_t> &Data) {
  PutU32Big(Png, static_cast<uint32_t>(Data.size()));
  // An offset, not a pointer, since the inserts below may move the vector's storage.
  const size_t TypeAt = Png.size();
  Png.insert(Png.end(), Type, Type + 4);
  Png.insert(Png.end(), Data.begin(), Data.end());
  PutU32Big(Png, Crc32(Png.data() + TypeAt, Png.size() - TypeAt));
}

// Deflate's bits, first bit lowest; a Huffman code goes in from its highest bit.
struct BitWriter {
  std::vector<uint8_t> Bytes;
  // Bits taken in the last byte. Starting at 8 makes the first Bit append a byte, so back() is not
  // called on an empty vector.
  int Used = 8;
  void Bit(int B) {
    if (Used == 8) {
      Bytes.push_back(0);
      Used = 0;
    }
    // Masking with 1 lets Value and Code pass a shifted number without clearing its higher bits.
    Bytes.back() = static_cast<uint8_t>(Bytes.back() | (B & 1) << Used++);
  }
  void Value(uint32_t V, int Count) { // lowest bit first
    for (int i = 0; i < Count; ++i)
      Bit(static_cast<int>(V >> i));
  }
  // Code(2, 2) writes 1 then 0, where Value(2, 2) writes 0 then 1. Deflate needs both orders:
  // Huffman codes one way, plain numbers the other.
  void Code(uint32_t C, int Length) { // highest bit first
    for (int i = Length - 1; i >= 0; --i)
      Bit(static_cast<int>(C >> i));
  }
};
} // namespace

// The header values are written as given and not compared with Stream, so a caller can make the
// two disagree.
std::vector<uint8_t> BuildPngOfStream(int Width, int Height, int BitDepth, int ColourType,
                                      int Interlaced, const std::vector<uint8_t> &Stream) {
  std::vector<uint8_t> Png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> Header;
  PutU32Big(Header, static_cast<uint32_t>(Width));
  PutU32Big(Header, static_cast<uint32_t>(Height));
  Header.insert(Header.end(), {static_cast<uint8_t>(BitDepth), static_cast<uint8_t>(ColourType), 0,
                               0, static_cast<uint8_t>(Interlaced)});
  AppendChunk(Png, "IHDR", Header);
  AppendChunk(Png, "IDAT", Stream);
  AppendChunk(Png, "IEND", {});
  return Png;
}

std::vector<uint8_t> ZlibOf(const std::vector<uint8_t> &Bytes) {
  int Length = 0;
  unsigned char *Stream = stbi_zlib_compress(const_cast<unsigned char *>(Bytes.data()),
                                             static_cast<int>(Bytes.size()), &Length, 8);
  // The compressor returns a buffer of its own, copied here before it is released with the
  // library's matching macro.
  std::vector<uint8_t> Out(Stream, Stream + Length);
  STBIW_FREE(Stream);
  return Out;
}

std::vector<uint8_t> BuildInterlacedPng(int Width, int Height, const Rgb &Colours) {
  // Each pass is first column, first row, column step, row step.
  constexpr int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::vector<uint8_t> Rows;
  for (const auto &P : Passes)
    for (int Y = P[1]; Y < Height; Y += P[3]) {
      // A pass without columns must leave no trace, not even a filter byte, or later rows would
      // shift. At width 4 the second pass, starting at column 4, is skipped.
      if (P[0] >= Width) break;
      Rows.push_back(0); // no filter
      for (int X = P[0]; X < Width; X += P[2]) {
        const uint32_t C = Colours[static_cast<size_t>(Y * Width + X)];
        Rows.insert(Rows.end(), {static_cast<uint8_t>(C >> 16), static_cast<uint8_t>(C >> 8),
                                 static_cast<uint8_t>(C)});
      }
    }
  return BuildPngOfStream(Width, Height, 8, 2, 1, ZlibOf(Rows));
}

std::vector<uint8_t> ZeroBombStream(uint64_t Count) {
  // One block with its own codes: for lengths and literals 285 (a copy of 258) in one bit, the
  // literal 0 and the block's end in two; one distance code, 1 back, in one bit. Their lengths
  // are sent in the code-length alphabet, where 18 (a run of zeros) takes one bit, 1 and 2 two.
  BitWriter W;
  W.Value(1, 1);         // the last block
  W.Value(2, 2);         // with codes of its own
  W.Value(286 - 257, 5); // literal and length codes 0 to 285
  W.Value(0, 5);         // one distance code
  W.Value(18 - 4,
          4); // code-length lengths in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
  // Symbol 1 is the last one needed, so 18 of the 19 lengths are sent and the one for 15 is left
  // out.
  const int Order[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
  for (int Symbol : Order)
    W.Value(Symbol == 18 ? 1 : Symbol == 1 || Symbol == 2 ? 2 : 0, 3);
  // Canonical: 18 is 0, 1 is 10, 2 is 11.
  const auto Zeros = [&](uint32_t Run) { // 11 to 138
    W.Code(0, 1);
    W.Value(Run - 11, 7);
  };
  // The lengths must add up to the 286 + 1 announced above: 1 + 138 + 117 + 1 + 28 + 1 = 286, then
  // one distance.
  W.Code(3, 2); // literal 0: length 2
  Zeros(138);
  Zeros(117);   // 1 to 255
  W.Code(3, 2); // 256: length 2
  Zeros(28);    // 257 to 284
  W.Code(2, 2); // 285: length 1
  W.Code(2, 2); // distance 0: length 1
  // Canonical: 285 is 0, literal 0 is 10, 256 is 11; the distance 0.
  W.Code(2, 2);
  // One literal zero has gone out already, because a copy from 1 back needs a byte to repeat.
  // Count must be at least 1, as 0 would wrap around here.
  uint64_t Left = Count - 1;
  // Each copy costs two bits, so a byte yields 4 * 258 = 1032 zeros. For Count 1000, three copies
  // cover 774 of the remaining 999, and 225 literals follow.
  for (; Left >= 258; Left -= 258) {
    W.Code(0, 1);
    W.Code(0, 1);
  }
  for (; Left > 0; --Left)
    W.Code(2, 2);
  W.Code(3, 2);
  // The zlib head, then the deflate bytes (built in this order, GCC 12 sees no overflow).
  std::vector<uint8_t> Stream(2 + W.Bytes.size());
  Stream[0] = 0x78;
  Stream[1] = 0x01;
  std::copy(W.Bytes.begin(), W.Bytes.end(), Stream.begin() + 2);
  // Zeros leave the low sum at 1 and add 1 to the high sum each time: Count 1000 gives 0x03E80001.
  PutU32Big(Stream, static_cast<uint32_t>(Count % 65521) << 16 | 1); // Adler-32 of zeros
  return Stream;
}

namespace {
// Leaving out the root keeps the order of distances and avoids its rounding. Black against white
// gives about 584971, a distance near 764.83.
double Squared(uint32_t A, uint32_t B) {
  const double R1 = (A >> 16) & 0xFF, G1 = (A >> 8) & 0xFF, B1 = A & 0xFF;
  const double R2 = (B >> 16) & 0xFF, G2 = (B >> 8) & 0xFF, B2 = B & 0xFF;
  const double Mean = (R1 + R2) / 2;
  return (2 + Mean / 256) * (R1 - R2) * (R1 - R2) + 4 * (G1 - G2) * (G1 - G2) +
         (2 + (255 - Mean) / 256) * (B1 - B2) * (B1 - B2);
}
} // namespace

double ReferenceDistance(uint32_t A, uint32_t B) {
  return std::sqrt(Squared(A, B));
}

uint8_t ReferenceNearest(uint32_t Colour) {
  int Best = 0;
  // The strict comparison keeps the lowest index when two entries are equally near.
  for (int i = 1; i < 256; ++i)
    // Exact in doubles: the weights are multiples of 1/512.
    if (Squared(Colour, GamePalette[static_cast<size_t>(i)]) <
        Squared(Colour, GamePalette[static_cast<size_t>(Best)]))
      Best = i;
  return static_cast<uint8_t>(Best);
}

// Everything is prepared before the first write, so a failed allocation leaves the stream
// untouched. A short write returns 0 with the earlier parts already in the stream.
int WriteBitmapInfo(std::FILE *File, int32_t Width, int32_t Height) {
  std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[BmpColourTableSize]);
  if (!p) return 0;
  FillColourTable(p.get());
  uint8_t bmfh[BmpFileHeaderSize];
  uint8_t bmih[BmpInfoHeaderSize];
  FillBitmapHeaders(bmfh, bmih, Width, Height);
  if (std::fwrite(bmfh, 1, sizeof bmfh, File) != sizeof bmfh) return 0;
  if (std::fwrite(bmih, 1, sizeof bmih, File) != sizeof bmih) return 0;
  if (std::fwrite(p.get(), 1, BmpColourTableSize, File) != BmpColourTableSize) return 0;
  return 1;
}
