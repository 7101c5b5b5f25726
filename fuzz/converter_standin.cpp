// converter_standin.cpp - the converter as the fast car set target sees it: no process is
// started, but the BMP it is given is checked as a converter reads it
#include "fuzz/converter_standin.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "carset/layout.h"
#include "host/bytes.h"
#include "host/file.h"
#include "host/path.h"
#include "host/spawn.h"
#include "picture/bmp.h"

namespace {
int FailEveryCall = 0;
int Calls = 0;

void Check(bool Condition) {
  if (!Condition) std::abort();
}

// The BMP must be whole and closed by now: a head for one of the bitmaps' sizes, then every row.
void CheckBmp(const std::string &Name) {
  FilePtr File = HostOpen(Name, "rb");
  Check(File != nullptr);
  const int64_t Length = HostFileLength(File.get());
  uint8_t Head[BmpPixelsAt];
  Check(Length >= BmpPixelsAt && HostReadAt(File.get(), 0, Head, sizeof Head) == sizeof Head);
  const uint8_t *Info = Head + BmpFileHeaderSize;
  Check(Head[0] == 'B' && Head[1] == 'M' && GetU32(Head + BmpOffBitsAt) == BmpPixelsAt);
  Check(GetU32(Info + BmiSizeAt) == BmpInfoHeaderSize && GetU16(Info + BmiBitCountAt) == 8);
  Check(GetI32(Info + BmiWidthAt) == BitmapWidth);
  const int32_t Rows = GetI32(Info + BmiHeightAt);
  bool KnownRows = false;
  for (int32_t R : BitmapRows)
    KnownRows = KnownRows || R == Rows;
  Check(KnownRows && Length == BmpPixelsAt + static_cast<int64_t>(Rows) * BitmapWidth);
  Check(GetU32(Head + BmpFileSizeAt) == Length);
}
} // namespace

void StandInFailEvery(int FailEvery) {
  FailEveryCall = FailEvery;
  Calls = 0;
}

int StandInConvert(const std::string &Program, const std::vector<std::string> &Args,
                   std::string *) {
  Check(HostBaseName(Program) == "GP2JAM" && Args.size() == 3 && Args[0].rfind("-B", 0) == 0 &&
        Args[1].rfind("-J", 0) == 0 && Args[2] == "-Y");
  CheckBmp(Args[0].substr(2));
  Check(HostIsRegularFile(Args[1].substr(2)));
  ++Calls;
  return FailEveryCall > 0 && Calls % FailEveryCall == 0 ? 1 : 0;
}
