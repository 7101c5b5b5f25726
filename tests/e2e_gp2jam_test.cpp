// e2e_gp2jam_test.cpp - velmora with gp2jam as its converter, on a generated installation
#include <filesystem>
#include <gtest/gtest.h>

#include "converter/gp2jam.h"
#include "graphics/greenfix.h"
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
  // An 8-bit BMP with a 40-byte info header has its pixels after 14 + 40 + 256 * 4 = 1078 bytes. A
  // failed conversion, or one without pixels, gives an empty vector, so the caller's comparison
  // fails and no iterator starts past the end.
  return Bmp.size() > 1078 ? std::vector<uint8_t>(Bmp.begin() + 1078, Bmp.end())
                           : std::vector<uint8_t>{};
}

TEST(EndToEnd, EveryBitmapReadsBackFromItsJam) {
  struct Case {
    const char *Name;
    uint16_t Form;
    bool FixGreens;
  } Cases[] = {{"version 160", 160, false},
               {"version 120", 120, false},
               {"version 160, green fix", 160, true}};
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    std::filesystem::create_directory(Dir / "GP2");
    InstallRecipe Install;
    Install.Seed = 31;
    BuildInstallation(Dir / "GP2", Install);
    std::filesystem::copy_file(GP2JAM_BIN, Dir / "GP2JAM");
    CarSetRecipe Recipe = MakeCarSetRecipe(77, c.Form);
    // Greens in every bitmap, so the fix has something to move.
    for (auto &Pixels : Recipe.Pixels)
      for (size_t i = 0; i < Pixels.size(); i += 97)
        Pixels[i] = static_cast<uint8_t>(i % 2 ? 110 : 200);
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(Recipe));

    std::vector<std::string> Args = {"SET.GP2", "GP2"};
    if (c.FixGreens) Args.push_back("-F");
    const RunResult R = RunProgram(VELMORA_BIN, Args, Dir.Path);
    EXPECT_EQ(R.Status, 0);
    EXPECT_TRUE(R.Stderr.ends_with(BannerText + SuccessVerdict)) << R.Stderr;
    // The list is exact, so a temporary file left in the working directory by an export fails the
    // test.
    EXPECT_EQ(ListDir(Dir.Path), (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2"}));

    for (int i = 0; i < 19; ++i) {
      SCOPED_TRACE(FixtureJamNames[i]);
      std::vector<uint8_t> Expected = Recipe.Pixels[i];
      // With -F the expected artwork is the recipe's after the same fix. The second pointer is the
      // address of the last pixel, not one past it.
      if (c.FixGreens) FixGreenPalette(Expected.data(), Expected.data() + Expected.size() - 1);
      const std::string Jam = Dir / "GP2/GAMEJAMS/" + std::string(FixtureJamNames[i]) + ".JAM";
      EXPECT_TRUE(ArtworkOf(Jam) == Expected);
      // New artwork must leave the JAM's size as it was. The JAM to compare with is built again
      // from seed 31 + i, so for i = 4 from seed 35.
      EXPECT_EQ(ReadWholeFile(Jam).size(), BuildGameJam(i, Install.Seed + i).size());
    }
  }
}
} // namespace
