// greenfix.cpp - the green palette fix
#include "picture/greenfix.h"

void FixGreenPalette(uint8_t *StartImage, uint8_t *EndImage) {
  if (EndImage < StartImage) return;
  for (uint8_t *Search = EndImage;; --Search) {
    int v = *Search;
    // 233 - (123 - v) * 13/16, truncated; exact in integers, as 0.8125 is 13/16.
    if (v > 103 && v < 124) v = (233 * 16 - (123 - v) * 13) / 16;
    if (v > 193 && v < 214) v += 20;
    *Search = static_cast<uint8_t>(v);
    if (Search == StartImage) break;
  }
}
