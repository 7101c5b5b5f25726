// greenfix_test.cpp - the green palette fix against a table typed in on its own
#include <gtest/gtest.h>

#include <array>

#include "picture/greenfix.h"
#include "support/expected_image.h"

namespace {
TEST(DataGreenFix, EveryIndexAgainstTheTable) {
  // Guard bytes on either side of the run must stay as they are.
  std::array<uint8_t, 258> Bytes;
  Bytes.front() = 110, Bytes.back() = 200;
  for (int v = 0; v < 256; ++v)
    Bytes[1 + v] = static_cast<uint8_t>(v);
  FixGreenPalette(&Bytes[1], &Bytes[256]);
  EXPECT_EQ(Bytes.front(), 110);
  EXPECT_EQ(Bytes.back(), 200);
  for (int v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(Bytes[1 + v], ExpectedGreenFix(static_cast<uint8_t>(v)));
  }
  // Nothing lands in a source range, so a second pass changes nothing.
  std::array<uint8_t, 258> Again = Bytes;
  FixGreenPalette(&Again[1], &Again[256]);
  EXPECT_TRUE(Again == Bytes);
}

TEST(DataGreenFix, EdgesOfTheRanges) {
  const struct {
    uint8_t From, To;
  } Cases[] = {{103, 103}, {104, 217}, {107, 220}, {108, 220}, {123, 233}, {124, 124},
               {193, 193}, {194, 214}, {213, 233}, {214, 214}, {0, 0},     {255, 255}};
  for (const auto &c : Cases) {
    SCOPED_TRACE(static_cast<int>(c.From));
    uint8_t Byte = c.From;
    FixGreenPalette(&Byte, &Byte); // a run of one byte
    EXPECT_EQ(Byte, c.To);
    EXPECT_EQ(ExpectedGreenFix(c.From), c.To);
  }
  uint8_t Pair[2] = {104, 194};
  FixGreenPalette(&Pair[1], &Pair[0]); // last below first: nothing
  EXPECT_EQ(Pair[0], 104);
  EXPECT_EQ(Pair[1], 194);
}
} // namespace
