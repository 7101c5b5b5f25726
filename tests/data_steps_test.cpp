// data_steps_test.cpp - the team and driver steps on a car set that ends early: nothing is
// written from a read that came up short, and nothing after it
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "carset/checksum.h"
#include "game/patch.h"
#include "game/version.h"
#include "host/file.h"
#include "support/carset_fixture.h"
#include "support/expected_image.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/state.h"

namespace {
TEST(DataSteps, ShortReadWritesNothingMore) {
  struct Case {
    const char *Name;
    size_t Available; // bytes of sections 1-19 the car set still yields
    int Team, Driver; // the steps' results; the driver step runs only after the team step
    int LastSection;  // the last section that reaches the game files
  } Cases[] = {
      {"nothing", 0, 0, 0, 0},
      {"cut inside the cockpit colours", 660 + 10, 0, 0, 6},
      {"cut after the team sections", 1060, 1, 0, 9},
      {"cut inside the driver records", 1180 + 100, 1, 0, 15},
      {"one byte short", 2379, 1, 0, 18},
      {"whole", 2380, 1, 1, 19},
  };
  CarSetRecipe Recipe = MakeCarSetRecipe(31, 160);
  Recipe.Data.CarNumberA[2] = 99; // leaves a trace in the driver records until they are written
  CarSetPlacement Placement;
  const std::vector<uint8_t> CarSet = BuildCarSet(Recipe, &Placement);
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ResetRunState();
    ScratchDir Dir;
    BuildInstallation(Dir.Path, {.Jams = false});
    const std::vector<uint8_t> Exe = ReadWholeFile(Dir / "GP2.EXE");
    const std::vector<uint8_t> Save = ReadWholeFile(Dir / "F1GSTATE.SAV");
    const auto First = CarSet.begin() + Placement.DataSections;
    WriteWholeFile(Dir / "SECTIONS", std::vector<uint8_t>(First, First + c.Available));
    {
      const FilePtr EXEFile = HostOpen(Dir / "GP2.EXE", "rb+");
      const FilePtr SAVFile = HostOpen(Dir / "F1GSTATE.SAV", "rb+");
      const FilePtr Sections = HostOpen(Dir / "SECTIONS", "rb");
      ASSERT_TRUE(EXEFile && SAVFile && Sections);
      const PatchContext Context{EXEFile.get(), SAVFile.get(), Sections.get(), VersionUK};
      const int Team = PatchTeamData(Context);
      EXPECT_EQ(Team, c.Team);
      EXPECT_EQ(Team ? PatchDriverData(Context) : 0, c.Driver);
    }
    ASSERT_EQ(WriteCheckSum(Dir / "F1GSTATE.SAV"), 1);

    ExpectedRun Run;
    Run.Settings = false;
    Run.LastSection = c.LastSection;
    Run.WritesDriverZero = false;
    std::vector<uint8_t> ExpectedExe = Exe, ExpectedSave = Save;
    ApplyExpectedExe(ExpectedExe, Recipe, Run);
    ApplyExpectedSave(ExpectedSave, Recipe, Run);
    EXPECT_TRUE(ReadWholeFile(Dir / "GP2.EXE") == ExpectedExe);
    EXPECT_TRUE(ReadWholeFile(Dir / "F1GSTATE.SAV") == ExpectedSave);
  }
}
} // namespace
