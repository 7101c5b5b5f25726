// bmp_write_test.cpp - the converter's game-palette BMP writer
#include <gtest/gtest.h>

#include "converter/bmp_write.h"
#include "host/bytes.h"
#include "picture/import.h"
#include "support/jam_fixture.h"

namespace {
TEST(BmpWrite, WritesA256ColourBmpInTheGamePalette) {
  const std::vector<uint8_t> Pixels = RandomPicture(5, 3);
  const std::vector<uint8_t> Bytes = EncodeGameBmp(5, Pixels);
  // Headers and colour table take 14 + 40 + 1024 = 1078 bytes. Rows of 256 need no padding to a
  // multiple of four. The assertion ends the test on a wrong size, before the fixed offsets below
  // are read.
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
  // Each entry has four bytes, so entry 240 starts 960 bytes into the colour table.
  const std::vector<uint8_t> Entry240(Bytes.begin() + 54 + 960, Bytes.begin() + 58 + 960);
  EXPECT_EQ(Entry0, (std::vector<uint8_t>{0x7F, 0xAB, 0x97, 0}));
  EXPECT_EQ(Entry240, (std::vector<uint8_t>{0x00, 0xCB, 0x07, 0}));
  // Bottom row first.
  EXPECT_EQ(Bytes[1078], Pixels[256 * 4]);
  // Read back as it is, index for index.
  std::vector<uint8_t> Read;
  PictureMapping Mapping;
  std::string Reason;
  // The single byte checked at 1078 shows the row order; reading the file back compares all five
  // rows.
  ASSERT_EQ(ImportPicture(Bytes.data(), Bytes.size(), 5, Read, Mapping, Reason), 1) << Reason;
  EXPECT_EQ(Read, Pixels);
  EXPECT_EQ(DescribeMapping(Mapping), "");
}
} // namespace
