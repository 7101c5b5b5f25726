// sheet_test.cpp - velmora --sheet: what it refuses, and the PNG it leaves
#include <gtest/gtest.h>

#include "host/bytes.h"
#include "support/look.h"
#include "support/run.h"
#include "support/season_fixture.h"

namespace {
TEST(Sheet, BadInputLeavesNoPicture) {
  CarSetPlacement Placement;
  const std::vector<uint8_t> Good = BuildCarSet(NamedRecipe(110, 160), &Placement);
  std::vector<uint8_t> Damaged = Good;
  Damaged[Placement.FirstPixel[18] + 7] ^= 0x80;
  std::vector<uint8_t> CarsOutside = Good;
  PutU32(CarsOutside.data() + 65, static_cast<uint32_t>(Good.size() - 4 - 587797 + 1));
  RenewTrailer(CarsOutside);
  const std::string Scale = "velmora --sheet: --scale takes a whole number from 1 to 4, not ";
  const std::string Usage = "Usage: velmora --sheet <Car Set or folder> <picture.png> "
                            "[--fix-greens] [--scale N] [--force]\n";
  const LookCase Cases[] = {
      {"damaged trailer",
       Damaged,
       {"SET.GP2", "sheet.png"},
       "SET.GP2 - File is Damaged: its checksum trailer does not match (--force takes it as it "
       "is).\n"},
      {"car bitmaps reach into the trailer",
       CarsOutside,
       {"SET.GP2", "sheet.png"},
       "SET.GP2 - Its section car bitmaps lies outside the file!\n"},
      {"no car set", Good, {"NONE.GP2", "sheet.png"}, "NONE.GP2 - File Not Found!\n"},
      {"scale 0", Good, {"SET.GP2", "sheet.png", "--scale", "0"}, Scale + "0.\n"},
      {"scale 5", Good, {"SET.GP2", "sheet.png", "--scale", "5"}, Scale + "5.\n"},
      {"scale 12", Good, {"SET.GP2", "sheet.png", "--scale", "12"}, Scale + "12.\n"},
      {"scale not a number", Good, {"SET.GP2", "sheet.png", "--scale", "x"}, Scale + "x.\n"},
      {"scale without its number",
       Good,
       {"SET.GP2", "sheet.png", "--scale"},
       "velmora --sheet: --scale needs a value.\n"},
      {"no picture named",
       Good,
       {"SET.GP2"},
       "velmora --sheet: argument(s) missing.\nUsage: velmora --sheet <Car Set or folder> "
       "<picture.png> "
       "[--fix-greens] [--scale N] [--force]\n"},
      {"a name that is not a PNG's",
       Good,
       {"SET.GP2", "sheet.bmp"},
       "velmora --sheet: sheet.bmp does not end in .png: the sheet is a PNG.\n" + Usage},
      {"a name without an extension",
       Good,
       {"SET.GP2", "png"},
       "velmora --sheet: png does not end in .png: the sheet is a PNG.\n" + Usage},
      {"a name that is not a PNG's, of a folder",
       Good,
       {".", "sheet.png.bmp"},
       "velmora --sheet: sheet.png.bmp does not end in .png: the sheet is a PNG.\n" + Usage},
      {"a folder that does not exist",
       Good,
       {"SET.GP2", NativePath("none/sheet.png")},
       NativePath("none/sheet.png") +
           " - cannot write a new file beside it: *; nothing was written.\n"},
  };
  for (const LookCase &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    WriteWholeFile(Dir / "SET.GP2", c.CarSet);
    std::vector<std::string> Args = {"--sheet"};
    Args.insert(Args.end(), c.Args.begin(), c.Args.end());
    const RunResult R = RunProgram(VELMORA_BIN, Args, Dir.Path);
    EXPECT_EQ(R.Status, 1);
    // The system's words for a reason stand for a "*".
    const size_t Star = c.Stderr.find('*');
    if (Star == std::string::npos) {
      EXPECT_EQ(R.Stderr, c.Stderr);
    } else {
      const std::string Tail = c.Stderr.substr(Star + 1);
      EXPECT_EQ(R.Stderr.substr(0, Star), c.Stderr.substr(0, Star));
      EXPECT_TRUE(R.Stderr.size() > c.Stderr.size() &&
                  R.Stderr.compare(R.Stderr.size() - Tail.size(), Tail.size(), Tail) == 0)
          << R.Stderr;
    }
    EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{"SET.GP2"});
  }
}

TEST(Sheet, ForceDrawsADamagedCarSetAndReplacesAnOldPicture) {
  std::vector<uint8_t> Damaged = BuildCarSet(NamedRecipe(111, 120, false));
  Damaged[2000] ^= 1;
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", Damaged);
  WriteWholeFile(Dir / "sheet.png", {'o', 'l', 'd'});
  const RunResult R =
      RunProgram(VELMORA_BIN, {"--sheet", "SET.GP2", "sheet.png", "--force"}, Dir.Path);
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr,
            "Warning: SET.GP2 - its checksum trailer does not match; the file may be damaged.\n");
  const std::vector<uint8_t> Png = ReadWholeFile(Dir / "sheet.png");
  ASSERT_GT(Png.size(), 24u);
  const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(Signature, Signature + 8, Png.begin()));
  EXPECT_EQ(ListDir(Dir.Path), (std::vector<std::string>{"SET.GP2", "sheet.png"}));
}
TEST(Sheet, NamesOutsideAsciiAreDrawnSpelledInAscii) {
  // The team of slot 9 and driver 10 (a car's label and a helmet's) carry letters beyond ASCII.
  const CarSetRecipe Letters = MakeSeasonRecipe(112);
  CarSetRecipe Spelled = Letters, Other = Letters;
  SetSeasonName(Spelled.Data.TeamRecordA[9].data(), 13, "Equipe Morel");
  SetSeasonName(Spelled.Data.Drivers[10].data(), 24, "Jorg Wendler");
  SetSeasonName(Other.Data.Drivers[10].data(), 24, "Jerg Wendler");
  ScratchDir Dir;
  const auto Sheet = [&](const CarSetRecipe &Recipe) {
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(Recipe));
    const RunResult R =
        RunProgram(VELMORA_BIN, {"--sheet", "SET.GP2", "sheet.png", "--force"}, Dir.Path);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    return ReadWholeFile(Dir / "sheet.png");
  };
  const std::vector<uint8_t> WithLetters = Sheet(Letters);
  EXPECT_TRUE(WithLetters == Sheet(Spelled));
  EXPECT_FALSE(WithLetters == Sheet(Other));
}
// Any case of .png is taken, and the PNG holds the palette and one byte a pixel.
TEST(Sheet, AnIndexedPngUnderAnyCaseOfItsName) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(NamedRecipe(113, 160)));
  for (const char *Name : {"UPPER.PNG", "mixed.Png", ".png"}) {
    SCOPED_TRACE(Name);
    const RunResult R = RunProgram(VELMORA_BIN, {"--sheet", "SET.GP2", Name}, Dir.Path);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    const std::vector<uint8_t> Png = ReadWholeFile(Dir / Name);
    ASSERT_GT(Png.size(), 33u + 12 + 768);
    // IHDR: 8 bits, colour type 3 (a palette); then PLTE of all 256 colours.
    EXPECT_EQ(std::string(Png.begin() + 12, Png.begin() + 16), "IHDR");
    EXPECT_EQ(Png[24], 8);
    EXPECT_EQ(Png[25], 3);
    EXPECT_EQ(std::string(Png.begin() + 37, Png.begin() + 41), "PLTE");
    EXPECT_EQ((Png[33] << 24 | Png[34] << 16 | Png[35] << 8 | Png[36]), 768);
  }
}

// A folder is drawn as it stands: as the car set --pack builds of it, its labels included, or
// refused with --pack's faults.
TEST(Sheet, AFolderIsDrawnAsItStands) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(NamedRecipe(114, 160)));
  ASSERT_EQ(RunProgram(VELMORA_BIN, {"--extract", "SET.GP2", "x"}, Dir.Path).Status, 0);
  const auto Sheet = [&](const std::string &From, const std::string &Name) {
    const RunResult R = RunProgram(VELMORA_BIN, {"--sheet", From, Name, "--force"}, Dir.Path);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    EXPECT_EQ(R.Stderr, "");
    return ReadWholeFile(Dir / Name);
  };
  const std::vector<uint8_t> OfSet = Sheet("SET.GP2", "set.png");
  EXPECT_TRUE(Sheet("x", "folder.png") == OfSet);

  // A team renamed in CARSET.TOML: the folder's sheet is the packed car set's, not the source's.
  const std::vector<uint8_t> Toml = ReadWholeFile(Dir / "x/CARSET.TOML");
  std::string Text(Toml.begin(), Toml.end());
  const size_t At = Text.find("'Harrowby'");
  ASSERT_NE(At, std::string::npos);
  Text.replace(At, 10, "'Quenby'");
  WriteWholeFile(Dir / "x/CARSET.TOML", std::vector<uint8_t>(Text.begin(), Text.end()));
  ASSERT_EQ(RunProgram(VELMORA_BIN, {"--pack", "x", "OUT.GP2"}, Dir.Path).Status, 0);
  const std::vector<uint8_t> Renamed = Sheet("x", "folder.png");
  EXPECT_FALSE(Renamed == OfSet);
  EXPECT_TRUE(Renamed == Sheet("OUT.GP2", "out.png"));

  WriteWholeFile(Dir / "x/LOTUS.BMP", {'B', 'M'});
  const std::vector<std::string> Before = ListDir(Dir.Path);
  const RunResult R = RunProgram(VELMORA_BIN, {"--sheet", "x", "bad.png"}, Dir.Path);
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr.rfind(NativePath("x/LOTUS.BMP") + " - ", 0), 0u) << R.Stderr;
  EXPECT_TRUE(R.Stderr.ends_with("; nothing was written.\n")) << R.Stderr;
  EXPECT_EQ(ListDir(Dir.Path), Before);
}
} // namespace
