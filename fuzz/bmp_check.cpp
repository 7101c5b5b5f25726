// bmp_check.cpp - a temporary BMP checked as the converter reads it
#include "fuzz/bmp_check.h"

#include <cstdlib>

#include "carset/layout.h"
#include "host/bytes.h"
#include "picture/bmp.h"

namespace {
// Unlike assert, this still stops the run when NDEBUG is defined, and the fuzzer sees the abort as
// a crash.
void Check(bool Condition) {
  if (!Condition) std::abort();
}
} // namespace

void CheckBmp(const uint8_t *Head, size_t Size) {
  const int64_t Length = static_cast<int64_t>(Size);
  // Must come first: the header fields read below lie before the pixels, so a shorter buffer stops
  // here instead of being read past its end.
  Check(Length >= BmpPixelsAt);
  const uint8_t *Info = Head + BmpFileHeaderSize;
  Check(Head[0] == 'B' && Head[1] == 'M' && GetU32(Head + BmpOffBitsAt) == BmpPixelsAt);
  Check(GetU32(Info + BmiSizeAt) == BmpInfoHeaderSize && GetU16(Info + BmiBitCountAt) == 8);
  Check(GetI32(Info + BmiWidthAt) == BitmapWidth);
  const int32_t Rows = GetI32(Info + BmiHeightAt);
  bool KnownRows = false;
  for (int32_t R : BitmapRows)
    KnownRows = KnownRows || R == Rows;
  // The length must match exactly, so a missing row aborts and so does a stray byte after the last
  // one.
  Check(KnownRows && Length == BmpPixelsAt + static_cast<int64_t>(Rows) * BitmapWidth);
  Check(GetU32(Head + BmpFileSizeAt) == Length);
}
