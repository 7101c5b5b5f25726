// picture_fuzz.cpp - any bytes as a picture through the import into the game palette
//
// Input: one byte for the rows expected (0 for a car's 164), then the picture file.
// Checks: no crash; a picture taken gives exactly 256 x rows palette indexes and no reason, a
// refused one no pixels and a reason.
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/import.h"

namespace {
void Check(bool Condition) {
  if (!Condition) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 1) return 0;
  const int Rows = Data[0] == 0 ? 164 : Data[0];
  std::vector<uint8_t> Pixels;
  PictureMapping Mapping;
  std::string Reason;
  const int Taken = ImportPicture(Data + 1, Size - 1, Rows, Pixels, Mapping, Reason);
  if (Taken) {
    Check(Pixels.size() == 256 * static_cast<size_t>(Rows) && Reason.empty());
    Check(Mapping.ChangedPixels <= Pixels.size() && Mapping.DuplicatePixels <= Pixels.size());
  } else {
    Check(Pixels.empty() && !Reason.empty());
  }
  return 0;
}
