// shade_test.cpp - the darker shade tables of a JAM's textures
#include <gtest/gtest.h>

#include "converter/shade.h"

namespace {
TEST(Shade, DarkerTablesTakeTheNearestColourOrKeepTheEntry) {
  struct Case {
    const char *Name;
    int Index, Step, Expected;
  };
  const Case Cases[] = {
      // FFFFFF less 5 is FAFAFA: F7F7F7 (30) at 5.2, FFFFFF itself (31) at 8.7.
      {"white, step 1", 31, 1, 30},
      // F0F0F0: EFEFEF (29) at 1.7.
      {"white, step 3", 31, 3, 29},
      // 9FABDF less 15 is 909CD0: 8B9FD7 (133) at 9.1 and 879BD3 (132) at 9.5 tie at 9.
      {"integer distances tie, lowest index wins", 136, 3, 132},
      // 8F8F67 less 15 is 80805B: 837F4F (173) at 9.5 and 7B7B5F (91) at 9.9 tie at 9.
      {"tie, from an index above 191", 236, 3, 91},
      // 07CB00: blue would go below 0; no index up to 191 could give 240.
      {"channel below 0 keeps the entry", 240, 1, 240},
      // 530F0F less 15 is 440000: a channel at exactly 0 is still matched, to 4B0F0B (32).
      {"channel at exactly 0 is matched", 64, 3, 32},
      // 97AB7F less 10 is 8DA175: 939373 (95) and 7F9F7B (117) both at 15.4.
      {"colour 0, step 2", 0, 2, 95},
      {"colour 0, step 1 is itself", 0, 1, 0},
      {"index above 191 matched below 192", 255, 1, 30},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(DarkerShade(static_cast<uint8_t>(C.Index), C.Step), C.Expected);
  }
}
} // namespace
