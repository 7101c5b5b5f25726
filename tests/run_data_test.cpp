// run_data_test.cpp - the data export through the built velmora: status, whole stderr, files
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/carset_fixture.h"
#include "support/expected_image.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
TEST(DataCli, DataRuns) {
  const CarSetRecipe Recipe = MakeCarSetRecipe(41, 160);
  std::vector<uint8_t> Damaged = BuildCarSet(Recipe);
  Damaged[85] = Damaged[86] = Damaged[87] = 0x7F; // the data area far past the end
  RenewTrailer(Damaged);
  const std::string Patched = "Data File(s) Patched!\n\n";
  struct Case {
    const char *Name;
    int Version; // -1: no language code anywhere
    std::vector<uint8_t> CarSet;
    std::vector<std::string> Options;
    int Status;
    std::string Stderr; // after the first banner
    bool Written;
  } Cases[] = {
      {"data and settings",
       0,
       BuildCarSet(Recipe),
       {"-C", "-H", "-T"},
       0,
       "Game : " + FixtureVersionString(0) + "\n\n" + Patched + BannerText + SuccessVerdict,
       true},
      {"German game, greens fixed",
       6,
       BuildCarSet(Recipe),
       {"-c", "-h", "-t", "-f"},
       0,
       "Game : " + FixtureVersionString(6) + "\n\n" + Patched + BannerText + SuccessVerdict,
       true},
      {"unsupported game",
       -1,
       BuildCarSet(Recipe),
       {"-C", "-H", "-T"},
       1,
       "Unsupported Game Version!\n\n" + UsageText,
       false},
      {"damaged data area",
       0,
       Damaged,
       {"-C", "-H", "-T"},
       1,
       "Game : " + FixtureVersionString(0) + "\n\nSET.GP2 - File is Damaged!\n" +
           "Error Patching Data File(s)!\n\n" + BannerText + FailureVerdict + UsageText,
       false},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    const std::string Game = Dir / "gp2";
    std::filesystem::create_directory(Game);
    BuildInstallation(Game, {.Version = c.Version, .Jams = false});
    const std::vector<uint8_t> Exe = ReadWholeFile(Game + "/GP2.EXE");
    const std::vector<uint8_t> Save = ReadWholeFile(Game + "/F1GSTATE.SAV");
    WriteWholeFile(Dir / "SET.GP2", c.CarSet);
    std::vector<std::string> Args = {"SET.GP2", "gp2"};
    Args.insert(Args.end(), c.Options.begin(), c.Options.end());

    const RunResult R = RunProgram(VELMORA_BIN, Args, Dir.Path);
    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Stderr, BannerText + c.Stderr);

    std::vector<uint8_t> ExpectedExe = Exe, ExpectedSave = Save;
    if (c.Written) {
      ExpectedRun Run;
      Run.Version = c.Version;
      Run.FixGreens = c.Options.size() == 4;
      ApplyExpectedExe(ExpectedExe, Recipe, Run);
      ApplyExpectedSave(ExpectedSave, Recipe, Run);
    }
    EXPECT_TRUE(ReadWholeFile(Game + "/GP2.EXE") == ExpectedExe);
    EXPECT_TRUE(ReadWholeFile(Game + "/F1GSTATE.SAV") == ExpectedSave);
  }
}
} // namespace
