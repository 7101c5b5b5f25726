// run_gp2jam_test.cpp - velmora with gp2jam as its converter, on a generated installation
#include <filesystem>
#include <gtest/gtest.h>

#include "converter/gp2jam.h"
#include "host/path.h"
#include "picture/greenfix.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/jam_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
// The JAM's artwork as the pixel array of a BMP: rows bottom first, as a car set stores them.
std::vector<uint8_t> ArtworkOf(const std::string &JamPath) {
  std::vector<uint8_t> Bmp;
  std::string Reason;
  EXPECT_EQ(ConvertJamIntoBmp(ReadWholeFile(JamPath), Bmp, Reason), 1) << Reason;
  return Bmp.size() > 1078 ? std::vector<uint8_t>(Bmp.begin() + 1078, Bmp.end())
                           : std::vector<uint8_t>{};
}

TEST(EndToEnd, EveryBitmapReadsBackFromItsJam) {
  struct Case {
    const char *Name;
    uint16_t Form;
    bool FixGreens;
    // Everything under folders whose names hold a space, named by full paths: on Windows a
    // path like "C:\Users\...\My Games\GP2", which the converter must get whole.
    bool Spaces;
  } Cases[] = {
      {.Name = "version 160", .Form = 160, .FixGreens = false, .Spaces = false},
      {.Name = "version 120", .Form = 120, .FixGreens = false, .Spaces = false},
      {.Name = "version 160, green fix", .Form = 160, .FixGreens = true, .Spaces = false},
      {.Name = "full paths with spaces", .Form = 160, .FixGreens = false, .Spaces = true},
  };
  // Where a Windows player puts the converter.
  const std::string ConverterName = OnWindows ? "GP2JAM.EXE" : "GP2JAM";
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    const std::string Work = c.Spaces ? Dir / "Work Dir" : Dir.Path;
    const std::string Game = c.Spaces ? Dir / NativePath("My Games/GP2") : Dir / "GP2";
    const std::string GameArg = c.Spaces ? Game : "GP2";
    const std::string CarSet = c.Spaces ? Dir / NativePath("Car Sets/SET 97.GP2") : Dir / "SET.GP2";
    const std::string CarSetArg = c.Spaces ? CarSet : "SET.GP2";
    std::filesystem::create_directories(Work);
    std::filesystem::create_directories(Game);
    std::filesystem::create_directories(std::filesystem::path(CarSet).parent_path());
    InstallRecipe Install;
    Install.Seed = 31;
    BuildInstallation(Game, Install);
    std::filesystem::copy_file(GP2JAM_BIN, HostJoinPath(Work, ConverterName));
    CarSetRecipe Recipe = MakeCarSetRecipe(77, c.Form);
    // Greens in every bitmap, so the fix has something to move.
    for (auto &Pixels : Recipe.Pixels)
      for (size_t i = 0; i < Pixels.size(); i += 97)
        Pixels[i] = static_cast<uint8_t>(i % 2 ? 110 : 200);
    WriteWholeFile(CarSet, BuildCarSet(Recipe));
    const std::vector<std::string> Listing = ListDir(Work);

    std::vector<std::string> Args = {CarSetArg, GameArg};
    if (c.FixGreens) Args.push_back("-F");
    const RunResult R = RunProgram(VELMORA_BIN, Args, Work);
    EXPECT_EQ(R.Status, 0);
    EXPECT_TRUE(R.Stderr.ends_with(BannerText + SuccessVerdict)) << R.Stderr;
    EXPECT_EQ(ListDir(Work), Listing);

    for (int i = 0; i < 19; ++i) {
      SCOPED_TRACE(FixtureJamNames[i]);
      std::vector<uint8_t> Expected = Recipe.Pixels[i];
      if (c.FixGreens) FixGreenPalette(Expected.data(), Expected.data() + Expected.size() - 1);
      const std::string Jam = Game + "/GAMEJAMS/" + std::string(FixtureJamNames[i]) + ".JAM";
      EXPECT_TRUE(ArtworkOf(Jam) == Expected);
      EXPECT_EQ(ReadWholeFile(Jam).size(), BuildGameJam(i, Install.Seed + i).size());
    }
  }
}
} // namespace
