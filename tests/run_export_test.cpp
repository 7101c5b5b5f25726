// run_export_test.cpp - the complete run through velmora with a test converter
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_scene.h"

namespace {
namespace fs = std::filesystem;

TEST(ExportRun, TheCompleteRun) {
  const std::string Data = "Game : " + FixtureVersionString(0) + "\n\nData File(s) Patched!\n\n";
  struct Case {
    const char *Name;
    CarSetRecipe Recipe;
    std::vector<std::pair<const char *, std::string>> Env;
    std::vector<std::string> Options;
    const char *RemoveJam;
    bool DataPatch;
    std::vector<int> Exported; // bitmap indexes, in the order they are tried
    std::vector<std::pair<int, Outcome>> Failures;
  };
  std::vector<int> All, CarsAndHelmets, Tyres = {15, 16, 17, 18};
  for (int i = 0; i < 19; ++i)
    All.push_back(i);
  for (int i = 0; i < 15; ++i)
    CarsAndHelmets.push_back(i);
  const Case Cases[] = {
      {"all exported, v160", MakeCarSetRecipe(61, 160), {}, {}, nullptr, true, All, {}},
      {"all exported, v120", MakeCarSetRecipe(62, 120), {}, {}, nullptr, true, All, {}},
      {"all exported without tyres",
       MakeCarSetRecipe(63, 160, false),
       {},
       {},
       nullptr,
       true,
       CarsAndHelmets,
       {}},
      {"one car's converter fails",
       MakeCarSetRecipe(64, 160),
       {{"FAKE_GP2JAM_FAIL_ON", "LOTUS"}},
       {},
       nullptr,
       true,
       All,
       {{5, ConverterFailed}}},
      {"one car's JAM missing",
       MakeCarSetRecipe(65, 120),
       {},
       {},
       "MCLAREN.JAM",
       true,
       All,
       {{3, JamMissing}}},
      {"a tyre fails too",
       MakeCarSetRecipe(66, 160),
       {{"FAKE_GP2JAM_FAIL_ON", "B2FTR"}},
       {"-G"},
       "FERRARI.JAM",
       true,
       All,
       {{10, JamMissing}, {16, ConverterFailed}}},
      {"-D -G with tyres still reads HasTyres",
       MakeCarSetRecipe(67, 160),
       {},
       {"-D", "-G"},
       nullptr,
       false,
       All,
       {}},
      {"-D -G with tyres, v120",
       MakeCarSetRecipe(68, 120),
       {},
       {"-d", "-g"},
       nullptr,
       false,
       All,
       {}},
      {"tyres only",
       MakeCarSetRecipe(69, 160),
       {},
       {"-D", "-G", "-C", "-H"},
       nullptr,
       false,
       Tyres,
       {}},
      {"tyres only, car set without tyres",
       MakeCarSetRecipe(70, 160, false),
       {},
       {"-D", "-G", "-C", "-H"},
       nullptr,
       false,
       {},
       {}},
      {"no tyres asked for",
       MakeCarSetRecipe(71, 160),
       {},
       {"-T", "-D"},
       nullptr,
       true,
       CarsAndHelmets,
       {}},
      {"helmets only",
       MakeCarSetRecipe(72, 120),
       {},
       {"-D", "-G", "-C", "-T"},
       nullptr,
       false,
       {14},
       {}},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    RunScene S(c.Recipe, c.Env);
    if (c.RemoveJam) fs::remove(S.Work / "GP2/GAMEJAMS/" + c.RemoveJam);
    const RunResult R = S.Run(c.Options);

    std::string Expected = BannerText + (c.DataPatch ? Data : "");
    std::vector<std::string> Converted;
    for (int Index : c.Exported) {
      Outcome What = Patched;
      for (const auto &[FailedIndex, How] : c.Failures)
        if (FailedIndex == Index) What = How;
      Expected += ExportText(Index, What);
      if (What != JamMissing) Converted.push_back(JamArg(Index));
    }
    Expected += BannerText + (c.Failures.empty() ? SuccessVerdict : FailureVerdict + UsageText);
    EXPECT_EQ(R.Status, c.Failures.empty() ? 0 : 1);
    EXPECT_EQ(R.Stderr, Expected);
    EXPECT_EQ(S.Converted(), Converted);
    EXPECT_EQ(ListDir(S.Work.Path), (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2"}));
  }
}

TEST(ExportRun, WithTheRealConverterEveryJamChanges) {
  RunScene S(MakeCarSetRecipe(73, 160), {});
  fs::remove(S.Work / "GP2JAM");
  fs::copy_file(GP2JAM_BIN, S.Work / "GP2JAM");
  std::vector<std::vector<uint8_t>> Before;
  for (const char *Name : FixtureJamNames)
    Before.push_back(ReadWholeFile(S.Work / "GP2/GAMEJAMS/" + Name + ".JAM"));
  const RunResult R = S.Run({"-D", "-G"});
  std::string Expected = BannerText;
  for (int i = 0; i < 19; ++i)
    Expected += ExportText(i, Patched);
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr, Expected + BannerText + SuccessVerdict);
  for (int i = 0; i < 19; ++i) {
    const std::vector<uint8_t> After =
        ReadWholeFile(S.Work / "GP2/GAMEJAMS/" + FixtureJamNames[i] + ".JAM");
    EXPECT_EQ(After.size(), Before[i].size()) << FixtureJamNames[i];
    EXPECT_FALSE(After == Before[i]) << FixtureJamNames[i];
  }
}

} // namespace
