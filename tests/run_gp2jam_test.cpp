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

struct Case {
  const char *Name;
  uint16_t Form;
  bool FixGreens = false;
  // The working folder under the scratch directory; the game folder and the car set as given
  // to velmora: relative to the working folder, or, with Full, full paths under the scratch
  // directory (on Windows a path like "C:\Users\...\My Games\GP2", which the converter must get
  // whole).
  std::string Work = "", Game = "GP2", CarSet = "SET.GP2";
  bool Full = false;
};

// Runs velmora with gp2jam on a fresh installation and reads every bitmap back from its JAM.
void ExportAndReadBack(const Case &c) {
  SCOPED_TRACE(c.Name);
  // Where a Windows player puts the converter.
  const std::string ConverterName = OnWindows ? "GP2JAM.EXE" : "GP2JAM";
  ScratchDir Dir;
  const std::string Work = c.Work.empty() ? Dir.Path : Dir / c.Work;
  const std::string Game = HostJoinPath(c.Full ? Dir.Path : Work, c.Game);
  const std::string CarSet = HostJoinPath(c.Full ? Dir.Path : Work, c.CarSet);
  std::filesystem::create_directories(FsPath(Work));
  std::filesystem::create_directories(FsPath(Game));
  std::filesystem::create_directories(FsPath(CarSet).parent_path());
  InstallRecipe Install;
  Install.Seed = 31;
  BuildInstallation(Game, Install);
  std::filesystem::copy_file(GP2JAM_BIN, FsPath(HostJoinPath(Work, ConverterName)));
  CarSetRecipe Recipe = MakeCarSetRecipe(77, c.Form);
  // Greens in every bitmap, so the fix has something to move.
  for (auto &Pixels : Recipe.Pixels)
    for (size_t i = 0; i < Pixels.size(); i += 97)
      Pixels[i] = static_cast<uint8_t>(i % 2 ? 110 : 200);
  WriteWholeFile(CarSet, BuildCarSet(Recipe));
  const std::vector<std::string> Listing = ListDir(Work);

  std::vector<std::string> Args = {c.Full ? CarSet : c.CarSet, c.Full ? Game : c.Game};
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

// Four folders of 60 characters: with the scratch folder's path, past MAX_PATH.
const std::string Deep = NativePath(std::string(60, 'a') + "/" + std::string(60, 'b') + "/" +
                                    std::string(60, 'c') + "/" + std::string(60, 'd'));

TEST(EndToEnd, EveryBitmapReadsBackFromItsJam) {
  const Case Cases[] = {
      {.Name = "version 160", .Form = 160},
      {.Name = "version 120", .Form = 120},
      {.Name = "version 160, green fix", .Form = 160, .FixGreens = true},
      {.Name = "full paths with spaces",
       .Form = 160,
       .Work = "Work Dir",
       .Game = NativePath("My Games/GP2"),
       .CarSet = NativePath("Car Sets/SET 97.GP2"),
       .Full = true},
      // In no single ANSI code page: Polish and Japanese together, in every folder of the run.
      {.Name = "names outside any one code page",
       .Form = 160,
       .Work = NativePath("Łukasz/作業"),
       .Game = NativePath("ゲーム/Łódź GP2"),
       .CarSet = NativePath("カーセット/Łukasz 97.GP2"),
       .Full = true},
      // Every game file, and the temporary one beside each JAM, past MAX_PATH for both programs.
      {.Name = "a game folder deeper than MAX_PATH",
       .Form = 160,
       .Game = HostJoinPath(Deep, "GP2"),
       .CarSet = HostJoinPath(Deep, "SET.GP2"),
       .Full = true},
  };
  for (const Case &c : Cases)
    ExportAndReadBack(c);
}

// Every file of the run lies past MAX_PATH, and the converter starts there.
TEST(EndToEnd, FromAWorkingFolderDeeperThanMaxPath) {
  std::string Why;
  if (!DeepWorkDirsRun(Why)) GTEST_SKIP() << Why;
  ExportAndReadBack({.Name = "deep", .Form = 160, .Work = Deep});
}
} // namespace
