// bmp_test.cpp - the BMP head: headers and the game palette, byte for byte
#include <gtest/gtest.h>

#include <cstdio>

#include "host/bytes.h"
#include "host/file.h"
#include "picture/bmp.h"
#include "support/picture_fixture.h"

namespace {
// Writes the head into a fresh temporary file and reads it back.
std::vector<uint8_t> WriteHead(int32_t Width, int32_t Height, int *Result, long *Position) {
  FilePtr File(std::tmpfile());
  *Result = WriteBitmapInfo(File.get(), Width, Height);
  *Position = std::ftell(File.get());
  std::rewind(File.get());
  std::vector<uint8_t> Bytes(2000);
  Bytes.resize(std::fread(Bytes.data(), 1, Bytes.size(), File.get()));
  return Bytes;
}

TEST(BitmapInfo, HeaderFieldsForEveryHeightUsed) {
  struct Case {
    const char *Name;
    int32_t Width, Height;
    uint32_t FileSize;
  };
  const Case Cases[] = {
      {"car", 256, 164, 43062},
      {"helmets", 256, 180, 47158},
      {"tyre B1FTR", 256, 230, 59958},
      {"tyre B2FTR", 256, 92, 24630},
      {"tyre B1RTR", 256, 240, 62518},
      {"tyre B2RTR", 256, 144, 37942},
      {"width not a multiple of 4", 250, 10, 3598},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    int Result = 0;
    long Position = 0;
    const std::vector<uint8_t> B = WriteHead(c.Width, c.Height, &Result, &Position);
    EXPECT_EQ(Result, 1);
    ASSERT_EQ(B.size(), 1078u);
    EXPECT_EQ(Position, 1078); // the caller appends the rows right here
    const uint8_t *p = B.data();
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    EXPECT_EQ(GetU32(p + 2), c.FileSize); // bfSize
    EXPECT_EQ(GetU32(p + 6), 0u);         // bfReserved1, bfReserved2
    EXPECT_EQ(GetU32(p + 10), 1078u);     // bfOffBits
    EXPECT_EQ(GetU32(p + 14), 40u);       // biSize
    EXPECT_EQ(GetI32(p + 18), c.Width);   // biWidth, unaligned
    EXPECT_EQ(GetI32(p + 22), c.Height);  // biHeight, positive: bottom row first
    EXPECT_EQ(GetU16(p + 26), 1u);        // biPlanes
    EXPECT_EQ(GetU16(p + 28), 8u);        // biBitCount
    for (int At : {30, 34, 38, 42})       // compression, image size, resolutions
      EXPECT_EQ(GetU32(p + At), 0u) << At;
    EXPECT_EQ(GetU32(p + 46), 256u); // biClrUsed
    EXPECT_EQ(GetU32(p + 50), 256u); // biClrImportant
  }
}

TEST(BitmapInfo, ColourTableIsTheGamePaletteBlueFirst) {
  int Result = 0;
  long Position = 0;
  const std::vector<uint8_t> B = WriteHead(256, 164, &Result, &Position);
  ASSERT_EQ(B.size(), 1078u);
  auto Entry = [&](int i) {
    return std::vector<uint8_t>(B.begin() + 54 + 4 * i, B.begin() + 58 + 4 * i);
  };
  EXPECT_EQ(Entry(0), (std::vector<uint8_t>{0x7F, 0xAB, 0x97, 0x00}));   // bytes 54 to 57
  EXPECT_EQ(Entry(255), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00})); // bytes 1074 to 1077
  EXPECT_EQ(Entry(19), (std::vector<uint8_t>{0xA3, 0xA3, 0xA3, 0x00}));
  EXPECT_EQ(Entry(20), (std::vector<uint8_t>{0xA7, 0xA7, 0xA7, 0x00}));  // the one step of 4
  EXPECT_EQ(Entry(104), (std::vector<uint8_t>{0x2F, 0x6F, 0x3F, 0x00})); // first green
  EXPECT_EQ(Entry(240), (std::vector<uint8_t>{0x00, 0xCB, 0x07, 0x00}));
  for (int i = 246; i <= 254; ++i)
    EXPECT_EQ(Entry(i), (std::vector<uint8_t>{0xA3, 0x00, 0xA3, 0x00})) << i;
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(B[57 + 4 * i], 0) << i;
}

TEST(BitmapInfo, AShortWriteFails) {
  FilePtr Full = HostOpen("/dev/full", "wb");
  if (!Full) GTEST_SKIP() << "no /dev/full on this system";
  // Unbuffered, as ConvertBitmap writes, so the failure shows in the write itself.
  std::setvbuf(Full.get(), nullptr, _IONBF, 0);
  EXPECT_EQ(WriteBitmapInfo(Full.get(), 256, 164), 0);
}
} // namespace
