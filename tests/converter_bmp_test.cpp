// converter_bmp_test.cpp - the converter's BMP reader and its game-palette BMP writer
#include <functional>
#include <gtest/gtest.h>

#include "converter/bmp_read.h"
#include "converter/bmp_write.h"
#include "host/bytes.h"
#include "support/jam_fixture.h"

namespace {
// Pixels for a picture 256 wide, rows from the top. The same seed gives the same bytes, so a
// failure can be repeated.
std::vector<uint8_t> Picture(int Height, uint32_t Seed) {
  FixtureRandom Random(Seed);
  std::vector<uint8_t> Pixels(256 * static_cast<size_t>(Height));
  for (uint8_t &Pixel : Pixels)
    Pixel = static_cast<uint8_t>(Random.Next());
  return Pixels;
}

TEST(BmpRead, HonoursThePixelOffsetAndTurnsRowsTopFirst) {
  const std::vector<uint8_t> Pixels = Picture(3, 1);
  Bmp8 Read;
  std::string Reason;
  ASSERT_EQ(ReadBmp8(BuildBmp(256, 3, Pixels, 37), 256, 3, Read, Reason), 1) << Reason;
  EXPECT_EQ(Read.Pixels, Pixels);

  // No colour table at all: the pixels right after the info header.
  std::vector<uint8_t> Bare = BuildBmp(256, 3, Pixels);
  // Cuts out the 1024 bytes of the colour table, 256 entries of four bytes, between the 54 bytes
  // of headers and the pixels. The offset field at byte 10 still says 1078 and has to be moved to
  // 54 to match.
  Bare.erase(Bare.begin() + 54, Bare.begin() + 1078);
  PutU32(&Bare[10], 54);
  // Read still holds the first picture, so the reader must replace its pixels and not append to
  // them.
  ASSERT_EQ(ReadBmp8(Bare, 256, 3, Read, Reason), 1) << Reason;
  EXPECT_EQ(Read.Pixels, Pixels);
}

// Each case spoils one property of a good 256 x 3 file; the reader must return 0 and give a reason
// containing the expected words. Matching a part leaves the rest of the message free to change.
TEST(BmpRead, ChecksEveryFieldItReliesOn) {
  struct Case {
    const char *Name;
    std::function<std::vector<uint8_t>()> Make;
    const char *Expected;
  };
  const std::vector<uint8_t> Pixels = Picture(3, 2);
  // Wraps a change to the file as a maker that builds a new BMP on each call. It captures by value
  // because Change is a parameter and is gone when the maker runs.
  auto Changed = [&](std::function<void(std::vector<uint8_t> &)> Change) {
    return [=] {
      std::vector<uint8_t> Bytes = BuildBmp(256, 3, Pixels);
      Change(Bytes);
      return Bytes;
    };
  };
  // The whole file has 1078 + 3 * 256 = 1846 bytes, hence 1845 after the cut. Offset 0xFFFFFFF0
  // plus 768 would wrap to 752 in 32 bits and seem to fit, so the check must not wrap. Offset 20
  // leaves room for all pixels and is refused only because it points into the headers.
  const Case Cases[] = {
      {"empty file", [] { return std::vector<uint8_t>(); }, "not a BMP file"},
      {"not BM", Changed([](std::vector<uint8_t> &B) { B[1] = 'A'; }), "not a BMP file"},
      {"cut inside the headers", Changed([](std::vector<uint8_t> &B) { B.resize(53); }),
       "too short for its headers"},
      {"OS/2 info header", Changed([](std::vector<uint8_t> &B) { PutU32(&B[14], 12); }),
       "40-byte info header (its info header has 12 bytes)"},
      {"two planes", Changed([](std::vector<uint8_t> &B) { PutU16(&B[26], 2); }), "2 planes"},
      {"24 bits", Changed([](std::vector<uint8_t> &B) { PutU16(&B[28], 24); }),
       "not an 8-bit uncompressed BMP (24 bits per pixel"},
      {"RLE8", Changed([](std::vector<uint8_t> &B) { PutU32(&B[30], 1); }),
       "not an 8-bit uncompressed BMP (8 bits per pixel, compression 1)"},
      {"width 255", [] { return BuildBmp(255, 3, std::vector<uint8_t>(255 * 3)); },
       "wrong size: the BMP is 255 x 3, the JAM needs 256 x 3"},
      {"height 4", [] { return BuildBmp(256, 4, std::vector<uint8_t>(256 * 4)); },
       "wrong size: the BMP is 256 x 4, the JAM needs 256 x 3"},
      {"top-down rows", [&] { return BuildBmp(256, -3, Pixels); },
       "wrong size: the BMP is 256 x -3, the JAM needs 256 x 3"},
      {"pixels cut by one byte", Changed([](std::vector<uint8_t> &B) { B.pop_back(); }),
       "need 1846 bytes, the file has 1845"},
      {"pixel offset past the end",
       Changed([](std::vector<uint8_t> &B) { PutU32(&B[10], 0xFFFFFFF0u); }), "damaged BMP file"},
      {"pixel offset inside the headers",
       Changed([](std::vector<uint8_t> &B) { PutU32(&B[10], 20); }), "damaged BMP file"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Bmp8 Read;
    std::string Reason;
    EXPECT_EQ(ReadBmp8(C.Make(), 256, 3, Read, Reason), 0);
    EXPECT_NE(Reason.find(C.Expected), std::string::npos) << Reason;
  }
}

TEST(BmpWrite, WritesA256ColourBmpInTheGamePalette) {
  const std::vector<uint8_t> Pixels = Picture(5, 3);
  const std::vector<uint8_t> Bytes = EncodeGameBmp(5, Pixels);
  // 14 bytes of file header, 40 of info header and 1024 of colour table make 1078; the pixels
  // follow without padding, as a row of 256 is already a multiple of four.
  ASSERT_EQ(Bytes.size(), 1078u + 256 * 5);
  EXPECT_EQ(Bytes[0], 'B');
  EXPECT_EQ(Bytes[1], 'M');
  EXPECT_EQ(GetU32(&Bytes[2]), Bytes.size());
  EXPECT_EQ(GetU32(&Bytes[10]), 1078u);
  EXPECT_EQ(GetU32(&Bytes[14]), 40u);
  EXPECT_EQ(GetI32(&Bytes[18]), 256);
  EXPECT_EQ(GetI32(&Bytes[22]), 5);
  EXPECT_EQ(GetU16(&Bytes[26]), 1);
  EXPECT_EQ(GetU16(&Bytes[28]), 8);
  EXPECT_EQ(GetU32(&Bytes[30]), 0u);
  EXPECT_EQ(GetU32(&Bytes[46]), 256u);
  // Blue, green, red, 0: index 0 is 0x97AB7F, 240 is 0x07CB00.
  const std::vector<uint8_t> Entry0(Bytes.begin() + 54, Bytes.begin() + 58);
  // Entries take four bytes, so index 240 starts 960 bytes into the table.
  const std::vector<uint8_t> Entry240(Bytes.begin() + 54 + 960, Bytes.begin() + 58 + 960);
  EXPECT_EQ(Entry0, (std::vector<uint8_t>{0x7F, 0xAB, 0x97, 0}));
  EXPECT_EQ(Entry240, (std::vector<uint8_t>{0x00, 0xCB, 0x07, 0}));
  // Bottom row first.
  EXPECT_EQ(Bytes[1078], Pixels[256 * 4]);
  Bmp8 Read;
  std::string Reason;
  // Reading the file back checks all the rows, where the line above checks one pixel.
  ASSERT_EQ(ReadBmp8(Bytes, 256, 5, Read, Reason), 1) << Reason;
  EXPECT_EQ(Read.Pixels, Pixels);
}
} // namespace
