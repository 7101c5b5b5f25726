// gp2jam_fuzz.cpp - a JAM and a BMP, split from one input, through gp2jam
//
// Input: a little-endian 32-bit length L, then L bytes of JAM file, then the BMP file.
// Checks: no crash; a rejected pair leaves the JAM byte-identical, in memory and on disk, and
// leaves no other file behind; an accepted one keeps the JAM's size.
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/gp2jam.h"
#include "host/bytes.h"
#include "support/run.h"

namespace {
const ScratchDir &Dir() {
  static const ScratchDir Scratch;
  return Scratch;
}

void Check(bool Condition) {
  if (!Condition) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 4) return 0;
  const size_t JamLength = GetU32(Data) % (Size - 3);
  const std::vector<uint8_t> Jam(Data + 4, Data + 4 + JamLength);
  const std::vector<uint8_t> Bmp(Data + 4 + JamLength, Data + Size);

  std::vector<uint8_t> InMemory = Jam;
  ConvertError Error;
  const int Converted = ConvertBmpIntoJam(InMemory, Bmp, Error);
  if (Converted)
    Check(InMemory.size() == Jam.size());
  else
    Check(InMemory == Jam);

  std::vector<uint8_t> Back;
  std::string Reason;
  ConvertJamIntoBmp(Jam, Back, Reason);

  const std::string JamPath = Dir() / "TEST.JAM";
  const std::string BmpPath = Dir() / "TEST.BMP";
  WriteWholeFile(JamPath, Jam);
  WriteWholeFile(BmpPath, Bmp);
  std::string B = "-B" + BmpPath, J = "-J" + JamPath, Y = "-Y", Name = "gp2jam";
  char *Argv[] = {Name.data(), B.data(), J.data(), Y.data(), nullptr};
  const int Status = Gp2JamMain(4, Argv);
  const std::vector<uint8_t> After = ReadWholeFile(JamPath);
  Check(Status == (Converted ? 0 : 1));
  Check(Converted ? After == InMemory : After == Jam);
  Check(ListDir(Dir().Path) == std::vector<std::string>({"TEST.BMP", "TEST.JAM"}));
  return 0;
}
