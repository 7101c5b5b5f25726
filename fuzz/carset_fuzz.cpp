// carset_fuzz.cpp - any car set file through identification, the data patch and the export
//
// Each input is the car set file (its trailer renewed unless the length is a multiple of 7, so
// the fuzzer reaches past the checksum). It runs against a generated UK installation, with a
// converter that does nothing. After each input: both game files kept their size, no byte
// changed that an export may not write (as the test support's own tables have it), nothing
// changed at all when the car set was rejected, the JAM files are untouched and no temporary
// BMP is left.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "carset/identify.h"
#include "game/patch.h"
#include "graphics/convert.h"
#include "state/globals.h"
#include "support/carset_fixture.h"
#include "support/expected_image.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/state.h"

namespace {
void Check(bool Condition) {
  if (!Condition) std::abort();
}

void CheckOnlyTargets(const std::vector<uint8_t> &Before, const std::vector<uint8_t> &After,
                      const std::vector<uint8_t> &Mask) {
  Check(Before.size() == After.size());
  // Blocks through memcmp, bytes only where a block differs: the files run to megabytes.
  constexpr size_t Block = 4096;
  for (size_t At = 0; At < Before.size(); At += Block) {
    const size_t Count = std::min(Block, Before.size() - At);
    if (std::memcmp(Before.data() + At, After.data() + At, Count) == 0) continue;
    for (size_t i = At; i < At + Count; ++i)
      if (Before[i] != After[i]) Check(Mask[i]);
  }
}

struct Installation {
  ScratchDir Dir;
  std::vector<uint8_t> Exe, Save;
  std::vector<std::vector<uint8_t>> Jams;
  const std::vector<uint8_t> ExeMask = ExpectedExeTargets(0, FixtureExeSizes[0]);
  const std::vector<uint8_t> SaveMask = ExpectedSaveTargets(FixtureSaveSize);
  Installation() {
    std::filesystem::create_directory(Dir / "GP2");
    InstallRecipe Recipe;
    Recipe.Seed = 5;
    BuildInstallation(Dir / "GP2", Recipe);
    Exe = ReadWholeFile(Dir / "GP2/GP2.EXE");
    Save = ReadWholeFile(Dir / "GP2/F1GSTATE.SAV");
    for (const char *Name : FixtureJamNames)
      Jams.push_back(ReadWholeFile(Dir / "GP2/GAMEJAMS/" + std::string(Name) + ".JAM"));
    std::filesystem::copy_file("/bin/true", Dir / "GP2JAM");
    Check(chdir(Dir.Path.c_str()) == 0);
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static Installation I;
  std::vector<uint8_t> CarSet(Data, Data + Size);
  if (Size >= 4 && Size % 7 != 0) RenewTrailer(CarSet);
  WriteWholeFile("SET.GP2", CarSet);

  ResetRunState();
  CarSetVersion = CheckAndGetCarSetVersion("SET.GP2");
  int Patched = 0;
  if (CarSetVersion) {
    Patched = PatchGameFiles("SET.GP2", "GP2");
    for (int Index = 0; Index <= 14; ++Index)
      ConvertBitmap(Index, "SET.GP2", "GP2");
    if (HasTyres)
      for (int Index = 15; Index <= 18; ++Index)
        ConvertBitmap(Index, "SET.GP2", "GP2");
  }

  const std::vector<uint8_t> Exe = ReadWholeFile("GP2/GP2.EXE");
  const std::vector<uint8_t> Save = ReadWholeFile("GP2/F1GSTATE.SAV");
  if (!Patched) {
    Check(Exe == I.Exe);
    Check(Save == I.Save);
  } else {
    CheckOnlyTargets(I.Exe, Exe, I.ExeMask);
    CheckOnlyTargets(I.Save, Save, I.SaveMask);
  }
  for (size_t k = 0; k < FixtureJamNames.size(); ++k)
    Check(ReadWholeFile("GP2/GAMEJAMS/" + std::string(FixtureJamNames[k]) + ".JAM") == I.Jams[k]);
  Check(ListDir(".") == std::vector<std::string>({"GP2", "GP2JAM", "SET.GP2"}));

  if (Exe != I.Exe) WriteWholeFile("GP2/GP2.EXE", I.Exe);
  if (Save != I.Save) WriteWholeFile("GP2/F1GSTATE.SAV", I.Save);
  return 0;
}
