// season_test.cpp - the invented season of the sample: readable through --info, and its painted
// pictures fit the tables of the game's JAM files
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/install_fixture.h"
#include "support/run.h"
#include "support/season_fixture.h"
#include "support/texts.h"

namespace {
using Json = nlohmann::json;

TEST(Season, EveryNameReadsAsTheTextItWasGiven) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeSeasonRecipe(1997)));
  const RunResult R = RunProgram(VELMORA_BIN, {"--info", "SET.GP2", "--json"}, Dir.Path);
  ASSERT_EQ(R.Status, 0) << R.Stderr;
  const Json Info = Json::parse(R.Stdout);
  for (size_t i = 0; i < SeasonTeams.size(); ++i) {
    SCOPED_TRACE(SeasonTeams[i].Name);
    const Json &Team = Info["teams"][i];
    EXPECT_EQ(Team["team_name"]["text"], SeasonTeams[i].Name);
    EXPECT_EQ(Team["engine_name"]["text"], SeasonTeams[i].Engine);
    EXPECT_EQ(Team["cars"][0]["game"], SeasonTeams[i].Numbers[0]);
    EXPECT_EQ(Team["rpower"]["game"], SeasonTeams[i].Power);
    for (size_t Car = 0; Car < 2; ++Car)
      EXPECT_EQ(Info["drivers"][2 * i + Car]["name"]["text"], SeasonTeams[i].Drivers[Car]);
  }
  for (size_t r = 0; r < SeasonReserves.size(); ++r)
    EXPECT_EQ(Info["drivers"][28 + r]["name"]["text"], SeasonReserves[r]);
}

// The real converter refuses a texture given more colours than its tables hold.
TEST(Season, InstallsWithTheConverterIntoEveryFixtureInstallation) {
  for (const uint32_t Seed : {1u, 1997u}) {
    SCOPED_TRACE(Seed);
    ScratchDir Dir;
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeSeasonRecipe(Seed)));
    std::filesystem::create_directory(Dir / "GP2");
    InstallRecipe Install;
    Install.Seed = Seed;
    BuildInstallation(Dir / "GP2", Install);
    std::filesystem::copy_file(GP2JAM_BIN, Dir / "GP2JAM");
    const RunResult R = RunProgram(VELMORA_BIN, {"SET.GP2", "GP2"}, Dir.Path);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    EXPECT_NE(R.Stderr.find(SuccessVerdict), std::string::npos) << R.Stderr;
  }
}
} // namespace
