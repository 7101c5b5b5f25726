// run_data_test.cpp - the data export through the built velmora: status, whole stderr, files
#include <filesystem>
#include <gtest/gtest.h>

#include "support/carset_fixture.h"
#include "support/expected_image.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
// Each case gets a fresh installation, one run of the built velmora, and a comparison of status,
// standard error and both game files. The damaged set is shared by reference with the case table,
// so both sets must outlive it.
TEST(DataCli, DataRuns) {
  const CarSetRecipe Recipe = MakeCarSetRecipe(41, 160);
  std::vector<uint8_t> Damaged = BuildCarSet(Recipe);
  Damaged[85] = Damaged[86] = Damaged[87] = 0x7F; // the data area far past the end
  // Renewed after the bytes are changed, so that the refusal comes from the data area and not from
  // a trailer that no longer fits.
  RenewTrailer(Damaged);
  const std::vector<uint8_t> Good = BuildCarSet(Recipe);
  const auto Game = [](int Version) { return "Game : " + FixtureVersionString(Version) + "\n\n"; };
  const std::string Done = "Data File(s) Patched!\n\n" + BannerText + SuccessVerdict;
  const std::string Unsupported = "Unsupported Game Version!\n\n" + UsageText;
  // The game line comes first: the version is already recognised when the car set is refused,
  // unlike in the unsupported case, which prints no game line.
  const std::string Refused = Game(0) +
                              "SET.GP2 - File is Damaged!\nError Patching Data File(s)!\n\n" +
                              BannerText + FailureVerdict + UsageText;
  struct Case {
    const char *Name;
    int Version; // -1: no language code anywhere
    const std::vector<uint8_t> &CarSet;
    std::vector<std::string> Options;
    bool FixGreens;
    int Status;         // the game files are written when it is 0, else left alone
    std::string Stderr; // after the first banner
  } Cases[] = {
      {"data and settings", 0, Good, {"-C", "-H", "-T"}, false, 0, Game(0) + Done},
      {"German game, greens fixed", 6, Good, {"-c", "-h", "-t", "-f"}, true, 0, Game(6) + Done},
      {"unsupported game", -1, Good, {"-C", "-H", "-T"}, false, 1, Unsupported},
      {"damaged data area", 0, Damaged, {"-C", "-H", "-T"}, false, 1, Refused},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    // From here Game is the folder and hides the lambda above, which was last needed for the case
    // table.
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
    // Compared whole, so one extra warning fails the case. For the unsupported game that is the
    // banner, the one-line message and the usage text.
    EXPECT_EQ(R.Stderr, BannerText + c.Stderr);

    // Expected files start as the bytes from before the run. With status 1 they stay so, and the
    // checks below then prove that nothing was written.
    std::vector<uint8_t> ExpectedExe = Exe, ExpectedSave = Save;
    if (c.Status == 0) {
      // Reached only with versions 0 and 6, as the -1 case expects status 1.
      ExpectedRun Run;
      Run.Version = c.Version;
      Run.FixGreens = c.FixGreens;
      ApplyExpectedExe(ExpectedExe, Recipe, Run);
      ApplyExpectedSave(ExpectedSave, Recipe, Run);
    }
    EXPECT_TRUE(ReadWholeFile(Game + "/GP2.EXE") == ExpectedExe);
    EXPECT_TRUE(ReadWholeFile(Game + "/F1GSTATE.SAV") == ExpectedSave);
  }
}
} // namespace
