// convert_test.cpp - one bitmap through ConvertBitmap and a test converter standing in for GP2JAM
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "host/path.h"
#include "support/convert_scene.h"
#include "support/texts.h"

namespace {
// Said before the failure when no converter could be started, none having been found.
const std::string NotStarted = "The converter GP2JAM did not run: no converter was found\n";
namespace fs = std::filesystem;
using Scene = ConvertScene;

// What the working directory must hold after a conversion, by exact comparison: the converter, the
// car set and the game directory. A temporary BMP or a private JAM copy left behind there would be
// one name too many.
const std::vector<std::string> Clean = {"GP2JAM", "SET.GP2", "gp2"};

// Converts one bitmap per case and compares the whole argument vector, so an extra, missing or
// reordered argument fails as well as a wrong one. Index picks the name in szJams: 0 to 13 are
// cars, 14 the helmets, 15 to 18 the tyres, in both forms of the car set.
TEST(ConvertBitmap, ArgumentLineForEachKindOfBitmapAndBothForms) {
  struct Case {
    const char *Name;
    uint16_t Form;
    int Index;
    std::string Game;
    bool LowerCaseJams;
    std::string Bmp, Jam; // the arguments between argument zero and "-Y"
  };
  // The JAM's private copy is named after the file as found, in its case, on every host: the
  // rename that puts it into place keeps the name the installation has.
  const std::string LowerLotus = "-Jgp2/gamejams/lotus.jam";
  // The game directory is typed with its own slash and the join adds another, so two separators
  // stand side by side. Only the added ones are the host's: on Windows "gp2/" becomes
  // "gp2/\GAMEJAMS\LOTUS.JAM".
  const std::string SlashLotus =
      OnWindows ? "-Jgp2/\\GAMEJAMS\\LOTUS.JAM" : "-Jgp2//GAMEJAMS/LOTUS.JAM";
  const Case Cases[] = {
      {"v160 car", 160, 0, "gp2", false, "-BWILLIAMS.BMP", "-Jgp2/GAMEJAMS/WILLIAMS.JAM"},
      {"v160 helmets", 160, 14, "gp2", false, "-BHELMETS1.BMP", "-Jgp2/GAMEJAMS/HELMETS1.JAM"},
      {"v160 tyre", 160, 18, "gp2", false, "-BB2RTR.BMP", "-Jgp2/GAMEJAMS/B2RTR.JAM"},
      {"v120 car", 120, 13, "gp2", false, "-BPACIFIC.BMP", "-Jgp2/GAMEJAMS/PACIFIC.JAM"},
      {"v120 helmets", 120, 14, "gp2", false, "-BHELMETS1.BMP", "-Jgp2/GAMEJAMS/HELMETS1.JAM"},
      {"v120 tyre", 120, 15, "gp2", false, "-BB1FTR.BMP", "-Jgp2/GAMEJAMS/B1FTR.JAM"},
      {"trailing slash kept", 160, 5, "gp2/", false, "-BLOTUS.BMP", SlashLotus},
      {"lower-case installation", 160, 5, "gp2", true, "-BLOTUS.BMP", LowerLotus},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    // The typed "/" of the game directory stays as typed.
    const std::string Jam = c.Game.back() == '/' ? c.Jam : NativePath(c.Jam);
    Scene S;
    S.Converter();
    S.Jams("gp2", c.LowerCaseJams);
    S.CarSet(MakeCarSetRecipe(7, c.Form));
    const Scene::Outcome R = S.Convert(c.Index, "SET.GP2", c.Game);
    EXPECT_EQ(R.Result, 1);
    // Standard error is compared whole, so the banner must come once, before the result, with
    // nothing between them.
    EXPECT_EQ(R.Stderr, BannerText + szJams[c.Index] + ".JAM Patched!\n\n");
    ASSERT_EQ(S.Calls(), 1);
    EXPECT_EQ(S.Args(0), (std::vector<std::string>{"", c.Bmp, Jam, "-Y"}));
    EXPECT_EQ(S.Left(), Clean);
  }
}

// Checks the pixels handed to the converter against two sources: the bytes at a position worked
// out here from the file layout, and the recipe the file was built from. Agreement with both rules
// out a mistake shared by the builder and the code under test.
TEST(ConvertBitmap, PixelsComeFromTheirPlaceInTheCarSetRowsAsStored) {
  CarSetRecipe V120 = MakeCarSetRecipe(21, 120);
  CarSetRecipe V160 = MakeCarSetRecipe(22, 160);
  // Sections out of their usual order: only the directory tells where they are.
  V160.Order = {FixData, FixTyres, FixSettings, FixHelmet, FixCars};
  struct Case {
    const char *Name;
    const CarSetRecipe *Recipe;
    int Index;
    int Rows;
    // The first pixel byte, worked out from the car set's layout on its own.
    std::function<int64_t(const std::vector<uint8_t> &)> First;
  };
  // Makes a function that reads the 32-bit section offset stored at byte At of a version 160 file.
  // At is captured by value because the outer call has ended by the time the inner function runs.
  const auto Directory = [](int At) {
    return [At](const std::vector<uint8_t> &F) -> int64_t { return GetI32(F.data() + At); };
  };
  // In version 120 the places are fixed: cars are 43048 bytes apart, so car 13 starts at 1324 + 13
  // * 43048 = 560948. In version 160 they count from a section's offset: car 5 lies 21 + 5 * 164 *
  // 256 = 21 + 209920 bytes into the cars section. B2RTR follows the 240 rows of B1RTR: 82432 +
  // 61440 = 143872.
  const Case Cases[] = {
      {"v120 car 0", &V120, 0, 164, [](auto &) { return 1324; }},
      {"v120 car 13", &V120, 13, 164, [](auto &) { return 560948; }},
      {"v120 helmets", &V120, 14, 180, [](auto &) { return 603996; }},
      {"v120 tyre B2RTR", &V120, 18, 144, [](auto &) { return 798204; }},
      {"v160 car 5", &V160, 5, 164, [&](auto &F) { return Directory(65)(F) + 21 + 209920; }},
      {"v160 helmets", &V160, 14, 180, [&](auto &F) { return Directory(70)(F) + 1; }},
      {"v160 tyre B1RTR", &V160, 17, 240, [&](auto &F) { return Directory(75)(F) + 82432; }},
      {"v160 tyre B2RTR", &V160, 18, 144, [&](auto &F) { return Directory(75)(F) + 143872; }},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Scene S;
    S.Converter();
    S.Jams();
    const std::vector<uint8_t> File = S.CarSet(*c.Recipe);
    ASSERT_EQ(S.Convert(c.Index).Result, 1);
    ASSERT_EQ(S.Calls(), 1);
    const std::vector<uint8_t> Pixels = PixelsOf(S.Bmp(0), c.Rows);
    EXPECT_TRUE(Pixels == Slice(File, c.First(File), 256 * c.Rows));
    EXPECT_TRUE(Pixels == c.Recipe->Pixels[c.Index]);
  }
}

// Runs the green replacement on one bitmap of each kind, and on a car and a tyre with the option
// off, where the pixels must come through unchanged.
TEST(ConvertBitmap, GreenFixOnCarsHelmetsAndTyres) {
  // The two green ranges, typed in on their own; everything else stays.
  const uint8_t FirstRange[20] = {217, 218, 219, 220, 220, 221, 222, 223, 224, 224,
                                  225, 226, 227, 228, 228, 229, 230, 231, 232, 233};
  // The expected mapping for one pixel. The first range goes through the table, 104 to 217 and 123
  // to 233; the second is shifted by 20, 194 to 214 and 213 to 233. It is applied once per pixel:
  // a result such as 213 + 20 is not looked up again.
  auto Fixed = [&](uint8_t v) -> uint8_t {
    if (v >= 104 && v <= 123) return FirstRange[v - 104];
    if (v >= 194 && v <= 213) return static_cast<uint8_t>(v + 20);
    return v;
  };
  CarSetRecipe Recipe = MakeCarSetRecipe(31, 160);
  // Since 7 is odd, i * 7 modulo 256 takes all 256 values in each row of 256 pixels. So each row
  // holds both green ranges, their edges and the values just outside them, which random pixels
  // would not guarantee.
  for (int Index : {2, 14, 16})
    for (size_t i = 0; i < Recipe.Pixels[Index].size(); ++i)
      Recipe.Pixels[Index][i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(Index));
  struct Case {
    const char *Name;
    int Index;
    int Rows;
    uint8_t Fix;
  };
  const Case Cases[] = {
      {.Name = "car fixed", .Index = 2, .Rows = 164, .Fix = 1},
      {.Name = "helmets fixed", .Index = 14, .Rows = 180, .Fix = 1},
      {.Name = "tyre fixed", .Index = 16, .Rows = 92, .Fix = 1},
      {.Name = "car unchanged", .Index = 2, .Rows = 164, .Fix = 0},
      {.Name = "tyre unchanged", .Index = 16, .Rows = 92, .Fix = 0},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Scene S;
    S.Converter();
    S.Jams();
    S.CarSet(Recipe);
    S.Options.FixGreens = c.Fix;
    ASSERT_EQ(S.Convert(c.Index).Result, 1);
    std::vector<uint8_t> Expected = Recipe.Pixels[c.Index];
    if (c.Fix)
      for (uint8_t &v : Expected)
        v = Fixed(v);
    EXPECT_TRUE(PixelsOf(S.Bmp(0), c.Rows) == Expected);
  }
}

// Breaks one thing per case in an otherwise working scene, always for bitmap 5, LOTUS, and checks
// the result, the messages, the number of converter calls and that no BMP stays behind. The
// expected texts also fix the order of the work: car set errors are silent, a JAM that cannot be
// opened is reported without the banner, and the banner comes only once the converter is to be
// run.
TEST(ConvertBitmap, TheTemporaryBmpIsDeletedOnEveryPath) {
  CarSetPlacement Placement;
  const CarSetRecipe Recipe = MakeCarSetRecipe(41, 160);
  const std::vector<uint8_t> Good = BuildCarSet(Recipe, &Placement);
  const std::string Failed = BannerText + "Error Patching LOTUS.JAM!\n\n";
  const std::string NotFound = BannerText + NotStarted + "Error Patching LOTUS.JAM!\n\n";
  // Windows passes over a file that is no Windows program; elsewhere it is tried, and says why.
  const std::string Foreign = OnWindows
                                  ? NotFound
                                  : BannerText + "The converter " + NativePath("./GP2JAM") +
                                        " did not run: it did not start: Exec format error\n" +
                                        "Error Patching LOTUS.JAM!\n\n";
  const std::string NoJam = "Couldn't Open LOTUS.JAM!\n\n";
  using Arrangement = std::function<void(Scene &)>;
  // Ends the file after the given number of rows of bitmap 5. Row 100 leaves 25600 of its 41984
  // pixel bytes. Row 164 leaves all of them but nothing after, and that must be refused too,
  // because the bitmap would then run into the file's trailer. Row is copied since the returned
  // function outlives this call; Good and Placement outlive the table.
  const auto CarSetCutAtRow = [&](int Row) -> Arrangement {
    return [&, Row](Scene &S) {
      WriteWholeFile(S.Work / "SET.GP2", Slice(Good, 0, Placement.FirstPixel[5] + Row * 256));
    };
  };
  // Overwrites the cars entry of the directory, at byte 65. With 0x7FFFFF00, adding 21 + 209920
  // goes beyond a signed 32-bit number, so the bounds check must not wrap. With -300000 the sum is
  // -90059, still before the start of the file.
  const auto CarsAt = [&](uint32_t Offset) -> Arrangement {
    return [&, Offset](Scene &S) {
      std::vector<uint8_t> Bad = Good;
      PutU32(Bad.data() + 65, Offset);
      WriteWholeFile(S.Work / "SET.GP2", Bad);
    };
  };
  const auto Removed = [](const std::string &Path) -> Arrangement {
    return [Path](Scene &S) { fs::remove_all(S.Work / Path); };
  };
  const Arrangement NotRunnable = [](Scene &S) { MakeNotRunnable(S.Work / "GP2JAM"); };
  // The execute permission matters here: without it a POSIX host would pass over the file as not
  // runnable, and the failed start would not be reached.
  const Arrangement ForeignProgram = [](Scene &S) {
    WriteWholeFile(S.Work / "GP2JAM", {'M', 'Z', 0x90, 0, 3, 0, 0, 0});
    SetMode(S.Work / "GP2JAM", 0755);
  };
  const Arrangement Fails = [](Scene &) { SetEnv("FAKE_GP2JAM_EXIT", "3"); };
  const Arrangement Killed = [](Scene &) { SetEnv("FAKE_GP2JAM_SIGNAL", "9"); };
  struct Case {
    const char *Name;
    Arrangement Arrange;
    std::string Stderr;
    int Calls; // of the converter
  };
  const Case Cases[] = {
      {"car set ends inside the bitmap", CarSetCutAtRow(100), "", 0},
      {"bitmap reaches into the trailer", CarSetCutAtRow(164), "", 0},
      {"directory points past the end", CarsAt(0x7FFFFF00u), "", 0},
      {"directory points before the start", CarsAt(static_cast<uint32_t>(-300000)), "", 0},
      {"JAM file missing", Removed("gp2/GAMEJAMS/LOTUS.JAM"), NoJam, 0},
      {"GAMEJAMS missing", Removed("gp2/GAMEJAMS"), NoJam, 0},
      {"converter missing", Removed("GP2JAM"), NotFound, 0},
      {"converter not runnable", NotRunnable, NotFound, 0},
      {"converter not a program of this host", ForeignProgram, Foreign, 0},
      {"converter fails", Fails, Failed, 1},
      {"converter killed", Killed, Failed, 1},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Scene S;
    S.Converter();
    S.Jams();
    S.CarSet(Recipe);
    // Must come after the scene is filled, since the arrangements remove, overwrite or spoil what
    // the lines above put there.
    c.Arrange(S);
    const Scene::Outcome R = S.Convert(5);
    EXPECT_EQ(R.Result, 0);
    EXPECT_EQ(R.Stderr, c.Stderr);
    EXPECT_EQ(S.Calls(), c.Calls);
    if (c.Calls) {
      EXPECT_EQ(PixelsOf(S.Bmp(0), 164).size(), 164u * 256u); // complete when it ran
    }
    // The remaining names cannot be compared with Clean here, because some cases remove the
    // converter.
    for (const std::string &Name : S.Left())
      EXPECT_EQ(Name.find(".BMP"), std::string::npos) << Name;
  }
}

// The car set on disk is a good version 160 file; only the version passed on is unusable. Both
// versions share one scene, so the call count must still be 0 after the second.
TEST(ConvertBitmap, NothingHappensWithoutAUsableCarSetVersion) {
  Scene S;
  S.Converter();
  S.Jams();
  S.CarSet(MakeCarSetRecipe(42, 160));
  for (uint16_t Version : {0, 121}) {
    SCOPED_TRACE(Version);
    S.Form = Version;
    const Scene::Outcome R = S.Convert(0);
    EXPECT_EQ(R.Result, 0);
    EXPECT_EQ(R.Stderr, "");
    EXPECT_EQ(S.Calls(), 0);
    EXPECT_EQ(S.Left(), Clean);
  }
}

// The converter writes into the JAM, so a read-only file would stop it. The mode is the one the
// test converter saw when it ran, not one read afterwards.
TEST(ConvertBitmap, AReadOnlyJamIsMadeWritableBeforeTheConverterRuns) {
  Scene S;
  S.Converter();
  S.Jams();
  S.CarSet(MakeCarSetRecipe(43, 120));
  SetMode(S.Work / "gp2/GAMEJAMS/TYRRELL.JAM", 0444);
  EXPECT_EQ(S.Convert(1).Result, 1);
  ASSERT_EQ(S.Calls(), 1);
  char Writable[8];
  // The converter's record is octal text, so the expected mode is printed the same way, after
  // HostMode has fitted it to this host.
  std::snprintf(Writable, sizeof Writable, "%o", HostMode(0644));
  EXPECT_EQ(S.Text(0, "mode"), Writable);
}

// The name is matched in any letter case, and the bare name goes before COM, COM before EXE. In
// both order cases the file that must lose is created first, so order of creation cannot explain
// the result.
TEST(ConvertBitmap, TheConverterIsFoundInTheWorkingDirectoryOnly) {
  enum Kind { Tool, NotExecutable, Directory };
  struct Entry {
    std::string Name;
    Kind What;
  };
  struct Case {
    const char *Name;
    std::vector<Entry> Entries;
    std::string Ran; // the name in the working directory that ran; "" for none
  };
  const Case Cases[] = {
      {"bare name", {{"GP2JAM", Tool}}, "GP2JAM"},
      {"bare name in lower case", {{"gp2jam", Tool}}, "gp2jam"},
      {"COM before EXE", {{"GP2JAM.EXE", Tool}, {"gp2jam.com", Tool}}, "gp2jam.com"},
      {"bare name before COM", {{"GP2JAM.COM", Tool}, {"Gp2Jam", Tool}}, "Gp2Jam"},
      {"a directory is passed over", {{"GP2JAM", Directory}, {"Gp2Jam.Exe", Tool}}, "Gp2Jam.Exe"},
      // One that cannot run here is passed over for the next.
      {"one that cannot run is passed over",
       {{"GP2JAM", NotExecutable}, {"GP2JAM.EXE", Tool}},
       "GP2JAM.EXE"},
      {"other names do not count", {{"GP2JAM.BAT", Tool}, {"GP2JAMS", Tool}}, ""},
      {"only on the search path", {}, ""},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Scene S;
    S.Jams();
    S.CarSet(MakeCarSetRecipe(44, 160));
    for (const Entry &e : c.Entries) {
      if (e.What == Directory) fs::create_directory(S.Work / e.Name);
      if (e.What == Tool || e.What == NotExecutable) S.Converter(e.Name);
      if (e.What == NotExecutable) MakeNotRunnable(S.Work / e.Name);
    }
    // A converter on the search path, which must never be used.
    const std::string Bin = S.Record / "bin";
    fs::create_directory(Bin);
    fs::copy_file(TOOL_fake_gp2jam, HostJoinPath(Bin, OnWindows ? "GP2JAM.EXE" : "GP2JAM"));
    const std::string OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Put in front of the old path, so that a lookup through PATH would find this copy first.
    SetEnv("PATH", Bin + PathListSeparator() + OldPath);
    const Scene::Outcome R = S.Convert(0);
    // Put back before the checks: ASSERT_EQ leaves the test at once, and the changed PATH would
    // then stay for later tests in this process.
    SetEnv("PATH", OldPath);

    if (c.Ran.empty()) {
      EXPECT_EQ(R.Result, 0);
      EXPECT_EQ(R.Stderr, BannerText + NotStarted + "Error Patching WILLIAMS.JAM!\n\n");
      EXPECT_EQ(S.Calls(), 0);
    } else {
      EXPECT_EQ(R.Result, 1);
      ASSERT_EQ(S.Calls(), 1);
      // Compares the files themselves, not the spelling of their paths, as the converter may
      // report its own path in another form.
      EXPECT_TRUE(fs::equivalent(fs::path(S.Text(0, "exe")), S.Work / c.Ran)) << S.Text(0, "exe");
    }
  }
}

// With the bitmap's usual name taken in any letter case, the temporary BMP gets a numbered name
// that still fits eight characters. WILLIAMS is cut to six for "~1" and to five for "~10"; LOTUS
// is short enough to stay whole.
TEST(ConvertBitmap, AUsersBmpIsNeverTouched) {
  struct UserFile {
    std::string Name;
    unsigned Mode;
  };
  struct Case {
    const char *Name;
    int Index;
    std::vector<UserFile> Files;
    std::string Used;
  };
  // The plain name and the numbers 1 to 9 make ten files, which forces the first two-digit number.
  std::vector<UserFile> NineTaken = {{"WILLIAMS.BMP", 0644}};
  for (int n = 1; n <= 9; ++n)
    NineTaken.push_back({"WILLIA~" + std::to_string(n) + ".BMP", 0644});
  const Case Cases[] = {
      {"the BMP's own name taken", 0, {{"WILLIAMS.BMP", 0640}}, "WILLIA~1.BMP"},
      {"a read-only file of that name", 0, {{"WILLIAMS.BMP", 0444}}, "WILLIA~1.BMP"},
      {"the name in another case", 0, {{"williams.bmp", 0600}}, "WILLIA~1.BMP"},
      {"two names taken", 0, {{"WILLIAMS.BMP", 0644}, {"willia~1.bmp", 0644}}, "WILLIA~2.BMP"},
      {"a short name", 5, {{"LOTUS.BMP", 0644}}, "LOTUS~1.BMP"},
      {"ten names taken", 0, NineTaken, "WILLI~10.BMP"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Scene S;
    S.Converter();
    S.Jams();
    const CarSetRecipe Recipe = MakeCarSetRecipe(46, 160);
    S.CarSet(Recipe);
    std::vector<std::vector<uint8_t>> Contents;
    for (size_t i = 0; i < c.Files.size(); ++i) {
      // Length and fill byte differ from file to file, so a file that was swapped, cut or
      // overwritten shows in the comparison below.
      Contents.push_back(std::vector<uint8_t>(300 + i, static_cast<uint8_t>(i + 1)));
      WriteWholeFile(S.Work / c.Files[i].Name, Contents.back());
      // The mode is set after writing, since a file with mode 0444 could not be filled afterwards.
      SetMode(S.Work / c.Files[i].Name, static_cast<int>(c.Files[i].Mode));
    }
    // Taken after the user's files are in place, so the later comparison demands that they stay
    // and that the temporary BMP goes.
    const std::vector<std::string> Before = S.Left();

    const Scene::Outcome R = S.Convert(c.Index);
    EXPECT_EQ(R.Result, 1);
    // Messages name the bitmap by its own name.
    EXPECT_EQ(R.Stderr, BannerText + szJams[c.Index] + ".JAM Patched!\n\n");
    ASSERT_EQ(S.Calls(), 1);
    EXPECT_EQ(S.Args(0)[1], "-B" + c.Used);
    // Shows that the converter was given the newly written bitmap and not one of the user's files.
    // The 164 rows suit all cases, as indexes 0 and 5 are both cars.
    EXPECT_TRUE(PixelsOf(S.Bmp(0), 164) == Recipe.Pixels[c.Index]);
    EXPECT_EQ(S.Left(), Before);
    for (size_t i = 0; i < c.Files.size(); ++i) {
      const std::string Path = S.Work / c.Files[i].Name;
      EXPECT_TRUE(ReadWholeFile(Path) == Contents[i]) << c.Files[i].Name;
      EXPECT_EQ(ModeOf(Path), HostMode(static_cast<int>(c.Files[i].Mode))) << c.Files[i].Name;
    }
  }
}
} // namespace
