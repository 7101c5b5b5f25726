// greenfix.cpp - the green palette fix
#include "picture/greenfix.h"

#include <array>
#include <cstddef>

namespace {
constexpr uint8_t GreenFixed(int v) {
  // 233 - (123 - v) * 13/16, truncated; exact in integers, as 0.8125 is 13/16.
  if (v > 103 && v < 124) v = (233 * 16 - (123 - v) * 13) / 16;
  if (v > 193 && v < 214) v += 20;
  return static_cast<uint8_t>(v);
}

// One look-up per byte instead of the arithmetic; every exported pixel passes through it.
constexpr std::array<uint8_t, 256> GreenFixTable = [] {
  std::array<uint8_t, 256> Table{};
  for (int v = 0; v < 256; ++v)
    Table[static_cast<size_t>(v)] = GreenFixed(v);
  return Table;
}();

static_assert(GreenFixTable[104] == 217 && GreenFixTable[107] == 220 && GreenFixTable[108] == 220 &&
              GreenFixTable[123] == 233 && GreenFixTable[194] == 214 && GreenFixTable[213] == 233);
} // namespace

void FixGreenPalette(uint8_t *StartImage, uint8_t *EndImage) {
  if (EndImage < StartImage) return;
  for (uint8_t *Search = EndImage;; --Search) {
    *Search = GreenFixTable[*Search];
    if (Search == StartImage) break;
  }
}
