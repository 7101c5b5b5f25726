// run_export_test.cpp - the complete run through velmora with a test converter
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_scene.h"

namespace {
namespace fs = std::filesystem;

// Runs velmora whole, each time in a fresh RunScene, and checks its exit status and the full text
// it writes to stderr against text rebuilt from the case. A bitmap index from 0 to 18 ties the
// helpers together: it picks the name in FixtureJamNames, the message from ExportText and the
// converter argument from JamArg. Two tests keep the scene's test converter, which can be told to
// fail; the other two put the real one in its place, so that the bytes of the JAMs change too.
std::vector<int> Bitmaps(int First, int End) {
  std::vector<int> Indexes;
  for (int i = First; i < End; ++i)
    Indexes.push_back(i);
  return Indexes;
}
// End is exclusive: 0 to 14 are the cars and the helmets (the helmets are 14), 15 to 18 the tyres.
const std::vector<int> AllBitmaps = Bitmaps(0, 19), CarsAndHelmets = Bitmaps(0, 15),
                       Tyres = Bitmaps(15, 19);

TEST(ExportRun, TheCompleteRun) {
  const std::string Data = "Game : " + FixtureVersionString(0) + "\n\nData File(s) Patched!\n\n";
  // -D and -G must come together to drop the data patch: the cases below with only one of them
  // still expect its text. -C, -H and -T leave out cars, helmets and tyres.
  const std::vector<std::string> NoData = {"-D", "-G"}, TyresOnly = {"-D", "-G", "-C", "-H"},
                                 HelmetsOnly = {"-D", "-G", "-C", "-T"};
  // The defaults describe a full, successful run with form 160, so a case names only what differs
  // from that.
  struct Case {
    const char *Name;
    uint16_t Form = 160;
    // Hides the index list Tyres inside Case only; in the table below, .Tried = Tyres still means
    // the list.
    bool Tyres = true; // in the car set
    std::vector<std::string> Options = {};
    std::string FailOn = "";             // the JAM whose conversion fails
    std::string Missing = "";            // the JAM that is not there
    bool Data = true;                    // the data patch runs
    std::vector<int> Tried = AllBitmaps; // bitmap indexes, in the order they are tried
  };
  // Tried also lists the JAMs that fail or are missing, since velmora goes on to the next one
  // after either. An explicit empty Tried replaces the default of all 19.
  const Case Cases[] = {
      {.Name = "all exported, v160"},
      {.Name = "all exported, v120", .Form = 120},
      {.Name = "all exported without tyres", .Tyres = false, .Tried = CarsAndHelmets},
      {.Name = "one car's converter fails", .FailOn = "LOTUS"},
      {.Name = "one car's JAM missing", .Form = 120, .Missing = "MCLAREN"},
      {.Name = "a tyre fails too", .Options = {"-G"}, .FailOn = "B2FTR", .Missing = "FERRARI"},
      {.Name = "-D -G still reads HasTyres", .Options = NoData, .Data = false},
      {.Name = "-d -g, v120", .Form = 120, .Options = {"-d", "-g"}, .Data = false},
      {.Name = "tyres only", .Options = TyresOnly, .Data = false, .Tried = Tyres},
      {.Name = "no tyres to do", .Tyres = false, .Options = TyresOnly, .Data = false, .Tried = {}},
      {.Name = "no tyres asked for", .Options = {"-T", "-D"}, .Tried = CarsAndHelmets},
      {.Name = "helmets only", .Form = 120, .Options = HelmetsOnly, .Data = false, .Tried = {14}},
  };
  // Each case gets a car set of its own: the twelve cases use seeds 61 to 72.
  uint32_t Seed = 61;
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::pair<const char *, std::string>> Env;
    if (!c.FailOn.empty()) Env.push_back({"FAKE_GP2JAM_FAIL_ON", c.FailOn});
    RunScene S(MakeCarSetRecipe(Seed++, c.Form, c.Tyres), Env);
    // The scene has to exist before a JAM can be taken out of it, and the JAM must be gone before
    // the run.
    if (!c.Missing.empty()) fs::remove(S.Work / "GP2/GAMEJAMS/" + c.Missing + ".JAM");
    const RunResult R = S.Run(c.Options);

    std::string Expected = BannerText + (c.Data ? Data : "");
    std::vector<std::string> Converted;
    bool Failed = false;
    for (int Index : c.Tried) {
      const std::string Name = FixtureJamNames[Index];
      // Missing is tested first because a JAM that is not there never gets as far as the
      // converter. An empty Missing or FailOn matches no name.
      const Outcome What = Name == c.Missing  ? JamMissing
                           : Name == c.FailOn ? ConverterFailed
                                              : Patched;
      Failed = Failed || What != Patched;
      Expected += ExportText(Index, What);
      // A conversion that fails was still started, so it is recorded; a missing JAM is not. With
      // FERRARI missing and B2FTR failing, 18 of the 19 are expected here.
      if (What != JamMissing) Converted.push_back(JamArg(Index));
    }
    // The test converter leaves each JAM as it was: without the data, the run changes nothing.
    const bool Unchanged = !c.Data && !Failed && !c.Tried.empty();
    // The banner comes a second time, ahead of the verdict. With no bitmap to try, the run ends in
    // the plain success verdict, without the line about nothing changed.
    Expected += BannerText +
                (Unchanged ? "Nothing changed: GP2 already holds this car set.\n\n" : "") +
                (Failed ? FailureVerdict + RestoreHint("GP2") + UsageText : SuccessVerdict);
    EXPECT_EQ(R.Status, Failed ? 1 : 0);
    EXPECT_EQ(R.Stderr, Expected);
    EXPECT_EQ(S.Converted(), Converted);
    // A temporary BMP left in the working folder would show up as an extra name.
    EXPECT_EQ(ListDir(S.Work.Path), (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2"}));
  }
}

TEST(ExportRun, WithTheRealConverterEveryJamChanges) {
  RunScene S(MakeCarSetRecipe(73, 160), {});
  // copy_file refuses to overwrite an existing file, so the test converter has to go first.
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
    // The artwork is replaced inside a JAM of unchanged length: same size, different bytes.
    EXPECT_EQ(After.size(), Before[i].size()) << FixtureJamNames[i];
    EXPECT_FALSE(After == Before[i]) << FixtureJamNames[i];
  }
}

} // namespace

namespace {
// --quiet: no banner, a line for each file changed, what went wrong, and the verdict.
TEST(ExportRun, QuietSaysALineAFileAndTheVerdict) {
  // The test converter leaves each JAM as it was: only the data files changed.
  const std::string Patched =
      NativePath("GP2/GP2.EXE") + " patched\n" + NativePath("GP2/F1GSTATE.SAV") + " patched\n";
  // The false leaves the tyres out of the car set.
  RunScene S(MakeCarSetRecipe(61, 160, false), {{"FAKE_GP2JAM_FAIL_ON", "MCLAREN.JAM"}});
  const RunResult R = S.Run({"--quiet"});
  // Keeps the failure setting out of the environment of later tests in this process.
  UnsetEnv("FAKE_GP2JAM_FAIL_ON");
  EXPECT_EQ(R.Status, 1);
  // MCLAREN's failure keeps its line; no usage follows the verdict.
  EXPECT_EQ(R.Stderr,
            Patched + "Error Patching MCLAREN.JAM!\n\n" + FailureVerdict + RestoreHint("GP2"));
  EXPECT_EQ(R.Stderr.find("VELMORA v1.60"), std::string::npos);
  EXPECT_EQ(R.Stderr.find("Usage:"), std::string::npos);
}

// With the real converter, run after run on one installation: a file is named when the run
// changed its bytes, and only then.
TEST(ExportRun, QuietNamesOnlyTheFilesWhoseBytesChanged) {
  // One scene serves all the steps below, so each run finds what the one before it left.
  RunScene S(MakeCarSetRecipe(73, 160), {});
  fs::remove(S.Work / "GP2JAM");
  fs::copy_file(GP2JAM_BIN, S.Work / "GP2JAM");
  const std::string Game = S.Work / "GP2";
  // Both originals are read before the first run patches them; the last step writes them back.
  const std::vector<uint8_t> Williams = ReadWholeFile(Game + "/GAMEJAMS/WILLIAMS.JAM");
  const std::vector<uint8_t> Save = ReadWholeFile(Game + "/F1GSTATE.SAV");
  const auto Line = [](const std::string &File) {
    return NativePath("GP2/" + File) + " patched\n";
  };
  // The order matters, as the output is compared whole: the executable, the save file, then the
  // JAMs by index.
  std::string Every = Line("GP2.EXE") + Line("F1GSTATE.SAV");
  for (const char *Name : FixtureJamNames)
    Every += Line(std::string("GAMEJAMS/") + Name + ".JAM");
  struct Step {
    const char *Name;
    // A plain function pointer, so the lambdas in the table cannot capture and get the folder and
    // the old bytes as arguments.
    void (*Before)(const std::string &Game, const std::vector<uint8_t> &Williams,
                   const std::vector<uint8_t> &Save);
    std::string Named;
  };
  const auto Nothing = [](const std::string &, const std::vector<uint8_t> &,
                          const std::vector<uint8_t> &) {};
  // The steps depend on their order: the second expects no change because the first patched
  // everything, and the third expects just the two files it put back, the save file named before
  // the JAM.
  const Step Steps[] = {
      {"the first run", Nothing, Every},
      {"the same again", Nothing, "Nothing changed: GP2 already holds this car set.\n\n"},
      {"after two files were put back as they were",
       [](const std::string &G, const std::vector<uint8_t> &W, const std::vector<uint8_t> &F) {
         WriteWholeFile(G + "/GAMEJAMS/WILLIAMS.JAM", W);
         WriteWholeFile(G + "/F1GSTATE.SAV", F);
       },
       Line("F1GSTATE.SAV") + Line("GAMEJAMS/WILLIAMS.JAM")},
  };
  for (const Step &Each : Steps) {
    SCOPED_TRACE(Each.Name);
    Each.Before(Game, Williams, Save);
    const RunResult R = S.Run({"--quiet"});
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Stderr, Each.Named + SuccessVerdict);
  }
}
} // namespace
