// jam_to_bmp_test.cpp - reading a JAM's artwork back out
#include <gtest/gtest.h>

#include "converter/jam_file.h"
#include "converter/jam_to_bmp.h"
#include "support/jam_fixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

TEST(JamIntoBmp, ASlotPastTheTablesReadsAsColourZero) {
  // Another converter stores colour 0 as slot 255, past tables of fewer entries.
  const FixtureLayout Layout = {1, {{0, 0, 3, 1, 2}}};
  Bytes Plain = BuildPlainJam(Layout, 5);
  const size_t TableAt = 4 + 32, CanvasAt = TableAt + 8;
  Plain[TableAt] = 17;
  Plain[TableAt + 1] = 23;
  Plain[CanvasAt] = 1;
  Plain[CanvasAt + 1] = 255;
  Plain[CanvasAt + 2] = 0;
  Plain[CanvasAt + 3] = 255; // outside every texture: kept
  Jam File;
  std::string Reason;
  ASSERT_EQ(ParseJam(FixtureCrypt(Plain), File, Reason), 1) << Reason;
  const Bytes Pixels = JamPixels(File);
  EXPECT_EQ(Bytes(Pixels.begin(), Pixels.begin() + 4), (Bytes{23, 0, 17, 255}));
}
} // namespace
