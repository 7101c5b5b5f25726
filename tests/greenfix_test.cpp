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
    const char *Name;
    uint8_t From, To;
  } Cases[] = {
      {.Name = "just below the first range", .From = 103, .To = 103},
      {.Name = "first of the first range", .From = 104, .To = 217},
      {.Name = "a value that repeats", .From = 107, .To = 220},
      {.Name = "its repeat", .From = 108, .To = 220},
      {.Name = "last of the first range", .From = 123, .To = 233},
      {.Name = "just above the first range", .From = 124, .To = 124},
      {.Name = "just below the second range", .From = 193, .To = 193},
      {.Name = "first of the second range", .From = 194, .To = 214},
      {.Name = "last of the second range", .From = 213, .To = 233},
      {.Name = "just above the second range", .From = 214, .To = 214},
      {.Name = "colour 0", .From = 0, .To = 0},
      {.Name = "colour 255", .From = 255, .To = 255},
  };
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Name);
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
