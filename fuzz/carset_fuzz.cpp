// carset_fuzz.cpp - any car set file through identification, the data patch and the export
//
// Each input is the car set file (its trailer renewed unless the length is a multiple of 7, so
// the fuzzer reaches past the checksum). It runs against a generated UK installation, with a
// converter that does nothing. After each input: both game files kept their size, no byte
// outside the designed targets changed, nothing changed at all when the car set was rejected,
// the JAM files are untouched and no temporary BMP is left.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "carset/identify.h"
#include "state/globals.h"
#include "game/patch.h"
#include "graphics/convert.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/state.h"

namespace {
void Check(bool Condition) {
  if (!Condition) std::abort();
}

// Every byte that the patch may write, for the UK version, typed in from the design's tables.
struct Targets {
  std::vector<uint8_t> Exe, Save;
};

void Allow(std::vector<uint8_t> &Mask, int64_t First, int64_t Count) {
  for (int64_t i = First; i < First + Count; ++i)
    Mask[static_cast<size_t>(i)] = 1;
}

Targets MakeTargets() {
  Targets T{std::vector<uint8_t>(FixtureExeSizes[0]), std::vector<uint8_t>(FixtureSaveSize)};
  const int64_t Number = 1950190, QPower = 1931244, NoseCone = 1238451, PitCrew = 1992076,
                PitPos = 1954095, Drivers = Number + 140, MaxLaps = Number + 1658;
  Allow(T.Exe, Number, 28);          // car numbers, slots 0-13
  Allow(T.Exe, Number + 40, 42);     // cockpit colours
  Allow(T.Exe, Number + 100, 40);    // car-number table, cleared
  Allow(T.Exe, Drivers, 960);        // driver records
  Allow(T.Exe, Drivers + 960, 182);  // team records A
  Allow(T.Exe, Drivers + 1220, 182); // team records B
  Allow(T.Exe, Number + 1657, 1);    // driver-zero byte
  Allow(T.Exe, MaxLaps, 16);         // lap table
  for (int k = 0; k < 16; ++k)
    Allow(T.Exe, MaxLaps + 1991 + 7 * k, 1);
  Allow(T.Exe, QPower, 28);
  Allow(T.Exe, QPower + 40, 28);  // race power
  Allow(T.Exe, QPower + 80, 160); // qualifying grip, both halves
  for (int j = 0; j < 40; ++j)
    Allow(T.Exe, QPower + 240 + 4 * j, 2); // grip range, first half only
  Allow(T.Exe, QPower + 400, 28);          // failure values
  for (int i = 0; i < 14; ++i) {
    Allow(T.Exe, NoseCone + 4 * i, 1);
    Allow(T.Exe, NoseCone + 4 * i + 53, 1);
  }
  Allow(T.Exe, PitCrew, 14 * 16);
  Allow(T.Exe, PitPos, 14);
  const int64_t Settings[][2] = {{1224468, 5}, {678552, 2},  {678559, 2},  {678669, 5},
                                 {1240952, 6}, {1029530, 2}, {1078954, 2}, {937730, 1},
                                 {1280068, 2}, {596851, 1},  {1282248, 2}, {1282252, 2}};
  for (const auto &S : Settings)
    Allow(T.Exe, S[0], S[1]);

  Allow(T.Save, 14322, 28);              // car numbers
  Allow(T.Save, 14362, 42);              // cockpit colours
  Allow(T.Save, 14421, 1);               // car number 0 lands just before the table
  Allow(T.Save, 14422, 40);              // car-number table
  Allow(T.Save, 14462, 960);             // driver records (numbers above 40 land here too)
  Allow(T.Save, 15422, 182);             // team records A
  Allow(T.Save, 15682, 182);             // team records B
  Allow(T.Save, 647, 1);                 // the one settings byte
  Allow(T.Save, FixtureSaveSize - 4, 4); // trailer
  return T;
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
  Targets Mask = MakeTargets();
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
    CheckOnlyTargets(I.Exe, Exe, I.Mask.Exe);
    CheckOnlyTargets(I.Save, Save, I.Mask.Save);
  }
  for (size_t k = 0; k < FixtureJamNames.size(); ++k)
    Check(ReadWholeFile("GP2/GAMEJAMS/" + std::string(FixtureJamNames[k]) + ".JAM") == I.Jams[k]);
  Check(ListDir(".") == std::vector<std::string>({"GP2", "GP2JAM", "SET.GP2"}));

  if (Exe != I.Exe) WriteWholeFile("GP2/GP2.EXE", I.Exe);
  if (Save != I.Save) WriteWholeFile("GP2/F1GSTATE.SAV", I.Save);
  return 0;
}
