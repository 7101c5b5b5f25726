// bmp_read_test.cpp - the converter's BMP reader
#include <functional>
#include <gtest/gtest.h>

#include "converter/bmp_read.h"
#include "host/bytes.h"
#include "support/jam_fixture.h"

namespace {
TEST(BmpRead, HonoursThePixelOffsetAndTurnsRowsTopFirst) {
  const std::vector<uint8_t> Pixels = RandomPicture(3, 1);
  Bmp8 Read;
  std::string Reason;
  ASSERT_EQ(ReadBmp8(BuildBmp(256, 3, Pixels, 37), 256, 3, Read, Reason), 1) << Reason;
  EXPECT_EQ(Read.Pixels, Pixels);

  // No colour table at all: the pixels right after the info header.
  std::vector<uint8_t> Bare = BuildBmp(256, 3, Pixels);
  // Bytes 54 to 1077 are the 256 colour entries of four bytes each, behind 14 bytes of file header
  // and 40 of info header.
  Bare.erase(Bare.begin() + 54, Bare.begin() + 1078);
  // The pixel offset has to follow the cut. Left at 1078 it would point past the end of a file
  // that now has 54 + 768 = 822 bytes.
  PutU32(&Bare[10], 54);
  ASSERT_EQ(ReadBmp8(Bare, 256, 3, Read, Reason), 1) << Reason;
  EXPECT_EQ(Read.Pixels, Pixels);
}

TEST(BmpRead, ChecksEveryFieldItReliesOn) {
  struct Case {
    const char *Name;
    std::function<std::vector<uint8_t>()> Make;
    const char *Expected;
  };
  const std::vector<uint8_t> Pixels = RandomPicture(3, 2);
  // Returns a maker that builds a good 256 x 3 file and then spoils one thing, so a refusal can be
  // put down to that change. The inner lambda copies Change and Pixels, because Change is a
  // parameter and is gone by the time the maker runs.
  auto Changed = [&](std::function<void(std::vector<uint8_t> &)> Change) {
    return [=] {
      std::vector<uint8_t> Bytes = BuildBmp(256, 3, Pixels);
      Change(Bytes);
      return Bytes;
    };
  };
  // The whole file is 1078 + 3 * 256 = 1846 bytes, which gives the numbers of the cut case. The
  // offset 0xFFFFFFF0 plus 768 would wrap to 752 in 32 bits and seem to fit, so the end check must
  // hold without wrapping. A negative height is refused as a wrong size; the rows are not turned.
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
    // Expected is only a part of the reason, so the wording around it can change without touching
    // the table.
    EXPECT_NE(Reason.find(C.Expected), std::string::npos) << Reason;
  }
}
} // namespace
