// changes_test.cpp - what an install changes in the game, in words: the values read back from
// a fixture installation before and after a real install of a season's car set
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

#include "commands/install.h"
#include "game/changes.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/season_fixture.h"

namespace {
namespace fs = std::filesystem;

struct QuietReporter : Reporter {
  std::string Text;
  void Say(const std::string &Line) override { Text += Line; }
  void Print(const std::string &Line) override { Text += Line; }
  void Banner() override {}
  void Usage() override {}
};

GameBytes Over(const std::vector<uint8_t> &File) {
  return [&File](int64_t Offset, uint8_t *Bytes, size_t Count) {
    if (Offset < 0 || static_cast<size_t>(Offset) + Count > File.size()) return 0;
    std::memcpy(Bytes, File.data() + Offset, Count);
    return 1;
  };
}

struct Files {
  std::vector<uint8_t> Exe, Save;
};

// An installation of UK GP2, and its game files before and after the season's data went in.
struct Installed {
  ScratchDir Work;
  Files Before, After;
  explicit Installed(const InstallOptions &Options) {
    fs::create_directory(FsPath(Work / "GP2"));
    BuildInstallation(Work / "GP2", {.Seed = 7});
    Before = {ReadWholeFile(Work / NativePath("GP2/GP2.EXE")),
              ReadWholeFile(Work / NativePath("GP2/F1GSTATE.SAV"))};
    WriteWholeFile(Work / "SET.GP2", BuildCarSet(MakeSeasonRecipe(3)));
    Install(Options);
    After = {ReadWholeFile(Work / NativePath("GP2/GP2.EXE")),
             ReadWholeFile(Work / NativePath("GP2/F1GSTATE.SAV"))};
  }
  void Install(const InstallOptions &Options) {
    CarSet Set;
    InstallRequest Request;
    Request.Read = ReadCarSet(Work / "SET.GP2", &Set);
    Request.Set = &Set;
    Request.Game = Work / "GP2";
    Request.Options = Options;
    QuietReporter Report;
    ASSERT_EQ(::Install(Request, Report).Status(), 0) << Report.Text;
  }
};

InstallOptions DataOnly() {
  InstallOptions Options;
  Options.PatchCars = Options.PatchHelmets = Options.PatchTyres = 0;
  Options.NoBackup = 1;
  return Options;
}

std::vector<GameChange> Changes(const Files &Old, const Files &New) {
  const GameBytes OldExe = Over(Old.Exe), OldSave = Over(Old.Save);
  const GameBytes NewExe = Over(New.Exe), NewSave = Over(New.Save);
  return GameChanges(ReadGameValues(0, OldExe, &OldSave), ReadGameValues(0, NewExe, &NewSave));
}

std::string Hex(const std::vector<uint8_t> &File, size_t At, size_t Count) {
  std::string Text;
  char Byte[4];
  for (size_t k = 0; k < Count; ++k) {
    std::snprintf(Byte, sizeof Byte, k ? " %02X" : "%02X", File[At + k]);
    Text += Byte;
  }
  return Text;
}

TEST(GameChanges, TheSeasonsValuesOldToNew) {
  Installed I(DataOnly());
  std::map<std::string, GameChange> Found;
  for (const GameChange &C : Changes(I.Before, I.After))
    Found[C.What] = C;
  // The fixture's UK GP2.EXE holds the number block from 1950190 and race power from 1931284.
  const uint16_t OldPower =
      static_cast<uint16_t>(I.Before.Exe[1931284 + 2 * 3] | I.Before.Exe[1931284 + 2 * 3 + 1] << 8);
  struct Field {
    const char *What;
    std::string Old, New; // Old "" where the fixture's bytes are not checked
  };
  const Field Fields[] = {
      {"WILLIAMS team name", Hex(I.Before.Exe, 1950190 + 1100, 13), "\"Halcyon\""},
      {"WILLIAMS engine name", "", "\"Verano V10\""},
      {"WILLIAMS car numbers", "", "5 and 6"},
      {"WILLIAMS RPower", "", "745"},
      {"MCLAREN RPower", std::to_string(OldPower), std::to_string(SeasonTeams[3].Power)},
      {"WILLIAMS QPower", "", "757"},
      {"Driver 2 (WILLIAMS) name", Hex(I.Before.Exe, 1950190 + 140 + 24, 24), "\"Rémy Fontanel\""},
      {"Driver 29 name", "", "\"" + std::string(SeasonReserves[0]) + "\""},
      {"Setting DriverAid1", "", "1"},
      {"Setting RacePower", "", "750"},
      {"Setting RandomPower", "", "on"},
      {"Setting DamageSecond", "", "50"},
      {"Setting SaveFileByte", std::to_string(I.Before.Save[647]), "1"},
      {"Setting Records", "", "off"},
      {"Setting CCsFuel", "", "off"},
      {"Setting PitSpeed", "", "1"},
      {"Setting SpeedLimit", "", "on"},
      {"Setting CCsWeight", "", "505"},
      {"Setting MaxLaps1", "", "71"},
      {"Setting MaxLaps16", "", "81"},
  };
  for (const Field &F : Fields) {
    SCOPED_TRACE(F.What);
    ASSERT_EQ(Found.count(F.What), 1u);
    EXPECT_EQ(Found[F.What].New, F.New);
    if (!F.Old.empty()) {
      EXPECT_EQ(Found[F.What].Old, F.Old);
    }
  }
  // Every team's names, numbers and powers, every driver and every setting: the patterned
  // fixture differs from the season in each.
  EXPECT_EQ(Found.size(), 14u * 5 + 40 + 33);
}

TEST(GameChanges, OnlyWhatDiffers) {
  InstallOptions SettingsOnly = DataOnly();
  SettingsOnly.PatchData = 0;
  Installed I(SettingsOnly);
  const std::vector<GameChange> Settings = Changes(I.Before, I.After);
  EXPECT_EQ(Settings.size(), 33u);
  for (const GameChange &C : Settings)
    EXPECT_EQ(C.What.rfind("Setting ", 0), 0u) << C.What;

  // Once the car set is in, installing it again changes nothing, and the list says nothing.
  I.Install(DataOnly());
  const Files Once = {ReadWholeFile(I.Work / NativePath("GP2/GP2.EXE")),
                      ReadWholeFile(I.Work / NativePath("GP2/F1GSTATE.SAV"))};
  I.Install(DataOnly());
  const Files Twice = {ReadWholeFile(I.Work / NativePath("GP2/GP2.EXE")),
                       ReadWholeFile(I.Work / NativePath("GP2/F1GSTATE.SAV"))};
  EXPECT_TRUE(Changes(Once, Twice).empty());
  EXPECT_EQ(GameChangeLines({}), "");

  // A GP2.EXE too short for the places reads as unreadable, and that is no change.
  Files Short = Once;
  Short.Exe.resize(1000);
  const std::vector<GameChange> Cut = Changes(Short, Short);
  EXPECT_TRUE(Cut.empty());
  const GameBytes Exe = Over(Short.Exe);
  EXPECT_EQ(ReadGameValues(0, Exe, nullptr).Fields.front().second, "(unreadable)");
}
} // namespace
