// pack_test.cpp - velmora --pack: extracted folders built back into car sets
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "host/bytes.h"
#include "picture/palette.h"
#include "support/install_fixture.h"
#include "support/jam_fixture.h"
#include "support/look.h"
#include "support/picture_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// SET.GP2 from the recipe, extracted into the folder x.
struct Extracted {
  ScratchDir Dir;
  // The car set as built, kept in memory so that a packed OUT.GP2 can be compared with it whatever
  // a test does to the folder.
  Bytes CarSet;
  // The extraction is checked with EXPECT because a fatal ASSERT returns from its function and
  // cannot be used in a constructor. A test therefore goes on after a failed extraction, and its
  // later checks fail too.
  explicit Extracted(const CarSetRecipe &Recipe) : CarSet(BuildCarSet(Recipe)) {
    WriteWholeFile(Dir / "SET.GP2", CarSet);
    const RunResult R = RunProgram(VELMORA_BIN, {"--extract", "SET.GP2", "x"}, Dir.Path);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
  }
  // Args is taken by value so that --pack can be put in front of it. The run starts in Dir, so
  // operands are relative to it and the messages show them in that relative form.
  RunResult Pack(std::vector<std::string> Args = {"x", "OUT.GP2"}) const {
    Args.insert(Args.begin(), "--pack");
    return RunProgram(VELMORA_BIN, Args, Dir.Path);
  }
  // The bytes go into the string unchanged, so text that is not UTF-8 passes through here and
  // through SetToml as it is.
  std::string Toml() const {
    const Bytes B = ReadWholeFile(Dir / "x/CARSET.TOML");
    return std::string(B.begin(), B.end());
  }
  void SetToml(const std::string &Text) const {
    WriteWholeFile(Dir / "x/CARSET.TOML", Bytes(Text.begin(), Text.end()));
  }
};

// Every name record from slot First on as short text, which a fresh car set takes too.
void ShortNames(CarSetRecipe &Recipe, int FirstTeam, int FirstDriver) {
  // With 20 teams and 40 drivers the longest names made here are those like "Engine 19" and
  // "Driver 39", 9 characters, under the 12 that a team record of 13 bytes holds beside its NUL.
  // Slots before FirstTeam and FirstDriver keep the recipe's own names.
  for (int i = FirstTeam; i < 20; ++i) {
    SetName(Recipe.Data.TeamRecordA[i], "Team " + std::to_string(i));
    SetName(Recipe.Data.TeamRecordB[i], "Engine " + std::to_string(i));
  }
  for (int j = FirstDriver; j < 40; ++j)
    SetName(Recipe.Data.Drivers[j], "Driver " + std::to_string(j));
}

// The line a successful run ends with on standard error. The tests that expect no report compare
// the whole of standard error with it, so one more line makes them fail.
std::string Written(const char *Name, const char *What) {
  return NativePath(Name) + " - Car set written: " + What + ".\n";
}

TEST(Pack, AnUneditedFolderGivesSourceGp2BackByteForByte) {
  struct Case {
    const char *Name;
    uint16_t Form;
    bool Tyres, Settings;
    const char *What;
  };
  // What is the middle of the expected message. A version 120 car set is built without settings,
  // and its message does not mention them.
  const Case Cases[] = {
      {"160, tyres, settings", 160, true, true,
       "version 160, with tyres, with game settings, over SOURCE.GP2"},
      {"160, no tyres, settings", 160, false, true,
       "version 160, no tyres, with game settings, over SOURCE.GP2"},
      {"160, tyres, no settings", 160, true, false,
       "version 160, with tyres, no game settings, over SOURCE.GP2"},
      {"120, tyres", 120, true, false, "version 120, with tyres, over SOURCE.GP2"},
      {"120, no tyres", 120, false, false, "version 120, no tyres, over SOURCE.GP2"},
  };
  for (const Case &C : Cases)
    for (uint32_t Seed : {1u, 2u}) {
      SCOPED_TRACE(std::string(C.Name) + ", seed " + std::to_string(Seed));
      CarSetRecipe Recipe = NamedRecipe(200 + Seed, C.Form, C.Tyres);
      Recipe.Settings = C.Settings;
      // Sections in another order, the data before the pictures.
      if (Seed == 2) Recipe.Order = {FixSettings, FixData, FixTyres, FixHelmet, FixCars};
      // The recipe has to be complete here, its section order included, since the constructor
      // builds and extracts the car set at once.
      const Extracted E(Recipe);
      const RunResult R = E.Pack();
      EXPECT_EQ(R.Status, 0);
      EXPECT_EQ(R.Stderr, Written("OUT.GP2", C.What));
      // This takes in the order of the sections as well: with seed 2 the output matches only if
      // the pack keeps the order of SOURCE.GP2.
      EXPECT_TRUE(ReadWholeFile(E.Dir / "OUT.GP2") == E.CarSet);
    }
}

TEST(Pack, PicturesSavedAgainByAPaintProgramChangeNothing) {
  // Every picture saved again: as a truecolour PNG, a 24-bit BMP, or an 8-bit BMP with a table
  // of its own. Over SOURCE.GP2 the car set comes back byte for byte, without a report.
  const CarSetRecipe Recipe = NamedRecipe(250, 160);
  const Extracted E(Recipe);
  // The remainder of Index by 3 picks the form. Of the 19 pictures 7 become PNGs (0, 3, up to 18),
  // 6 become 24-bit BMPs and 6 become 8-bit BMPs with the reversed table.
  for (int Index = 0; Index < 19; ++Index) {
    const std::string Name = E.Dir / ("x/" + std::string(FixtureJamNames[Index]));
    const Bytes Bmp = ReadWholeFile(Name + ".BMP");
    // The pixels of an 8-bit BMP start at 1078: 14 bytes of file header, 40 of info header and 256
    // table entries of 4 bytes. A car picture has 1078 + 41984 bytes, which gives 41984 / 256 =
    // 164 rows; rows of 256 bytes need no padding.
    const int Rows = static_cast<int>((Bmp.size() - 1078) / 256);
    Bytes Pixels(Bmp.size() - 1078);
    // A BMP stores its bottom row first, while Pixels has the top row first. With 164 rows, row 0
    // is copied from 256 * 163 = 41728 bytes into the pixel data.
    for (int Row = 0; Row < Rows; ++Row)
      std::copy_n(Bmp.begin() + 1078 + 256 * (Rows - 1 - Row), 256, Pixels.begin() + 256 * Row);
    // The BMP has to go before the PNG is written, because --pack refuses a folder that holds both
    // forms of one picture.
    fs::remove(Name + ".BMP");
    if (Index % 3 == 0) {
      WriteWholeFile(Name + ".PNG", BuildPng(256, Rows, ColoursOf(Pixels), 3));
    } else if (Index % 3 == 1) {
      WriteWholeFile(Name + ".BMP", BuildTruecolourBmp(256, Rows, ColoursOf(Pixels), 24));
    } else {
      // The table reversed, the pixels with it.
      Rgb Table(GamePalette.rbegin(), GamePalette.rend());
      // Entry k of the reversed table holds palette colour 255 - k, so an index has to be mirrored
      // to keep its colour: 10 becomes 245, and Table[245] is GamePalette[10].
      for (uint8_t &P : Pixels)
        P = static_cast<uint8_t>(255 - P);
      WriteWholeFile(Name + ".BMP", BuildBmpWithTable(256, Rows, Pixels, Table));
    }
  }
  const RunResult R = E.Pack();
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr,
            Written("OUT.GP2", "version 160, with tyres, with game settings, over SOURCE.GP2"));
  // The truecolour files carry colours and no indexes, so equality here also shows that the
  // mapping gave every pixel its old index back.
  EXPECT_TRUE(ReadWholeFile(E.Dir / "OUT.GP2") == E.CarSet);
}

// A game directory, installed with gp2jam from the car set at CarSet; every file of it.
std::map<std::string, Bytes> Installed(const std::string &CarSet) {
  // The directory lasts as long as this call, so the installed files are read into memory before
  // the function returns.
  ScratchDir Work;
  fs::create_directory(Work / "GP2");
  InstallRecipe Install;
  // The seed is fixed, so two calls start from equal installations and a difference between their
  // results comes from the car sets.
  Install.Seed = 5;
  BuildInstallation(Work / "GP2", Install);
  fs::copy_file(GP2JAM_BIN, Work / (OnWindows ? "GP2JAM.EXE" : "GP2JAM"));
  // Both callers' car sets get the same name here, so their different file names cannot make the
  // two installs differ.
  fs::copy_file(CarSet, Work / "SET.GP2");
  // No backups: their manifest names the time of the run.
  const RunResult R = RunProgram(VELMORA_BIN, {"SET.GP2", "GP2", "--no-backup"}, Work.Path);
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  // The keys are paths relative to the game directory with forward slashes. Comparing two of these
  // maps therefore finds missing, extra and changed files, although the scratch directories
  // differ.
  std::map<std::string, Bytes> Files;
  for (const auto &Entry : fs::recursive_directory_iterator(Work / "GP2"))
    if (Entry.is_regular_file())
      Files[fs::relative(Entry.path(), Work / "GP2").generic_string()] =
          ReadWholeFile(Entry.path().string());
  return Files;
}

// Replaces the first occurrence only; an empty To deletes it. If From is not there, the check
// fails and the text comes back unchanged, so a case whose edit did not take shows at this point
// and not only by a puzzling result later.
std::string Replaced(std::string Text, const std::string &From, const std::string &To) {
  const size_t At = Text.find(From);
  EXPECT_NE(At, std::string::npos) << From;
  return At == std::string::npos ? Text : Text.replace(At, From.size(), To);
}

TEST(Pack, EditsInstallAsACarSetBuiltWithThem) {
  // With SOURCE.GP2 and without it, over version 160 and 120: a team name, a car number, a
  // setting and a picture (a truecolour PNG in palette colours) changed.
  struct Case {
    const char *Name;
    uint16_t Form;
    bool Source;
  };
  const Case Cases[] = {
      {"160 over SOURCE.GP2", 160, true},
      {"120 over SOURCE.GP2", 120, true},
      {"fresh, without SOURCE.GP2", 160, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each edit below is made twice, in the text of CARSET.TOML and in this recipe. The car set
    // built straight from the recipe is then what the packed folder has to match once both are
    // installed.
    CarSetRecipe Recipe = MakeCarSetRecipe(300, C.Form);
    ShortNames(Recipe, 0, 0);
    const Extracted E(Recipe);
    if (!C.Source) fs::remove(E.Dir / "x/SOURCE.GP2");
    std::string Toml = Replaced(E.Toml(), "TeamName = 'Team 2'", "TeamName = \"Benetton F1\"");
    // Replaced takes the first match, so this is the line of team 3 only while no earlier team's
    // number starts with the same digits. That matters when the seed or the recipe changes.
    Toml = Replaced(Toml, "CarNumberA = " + std::to_string(Recipe.Data.CarNumberA[3]),
                    "CarNumberA = 99");
    Recipe.Data.CarNumberA[3] = 99;
    SetName(Recipe.Data.TeamRecordA[2], "Benetton F1");
    // Game settings exist in version 160 alone, so the version 120 case has no PitSpeed to edit.
    // The value -7 also takes a negative number through the reader.
    if (C.Form == 160) {
      Toml =
          Replaced(Toml, "PitSpeed = " + std::to_string(Recipe.GameSettings[13]), "PitSpeed = -7");
      Recipe.GameSettings[13] = -7;
    }
    E.SetToml(Toml);
    // The car picture: indexes under 180 (none of them a duplicated colour), top row first.
    const Bytes Picture = [] {
      // The PNG will hold colours, while the recipe takes these indexes. An index whose colour
      // stands twice in the palette could come back as its twin, so the range is cut down to 0 to
      // 179.
      Bytes P = RandomPicture(164, 301);
      for (uint8_t &Index : P)
        Index %= 180;
      return P;
    }();
    // Without this the folder would hold the picture twice, as BMP and as PNG, and the pack would
    // be refused.
    fs::remove(E.Dir / "x/WILLIAMS.BMP");
    // The lower-case name is deliberate input: picture names are taken in any case.
    WriteWholeFile(E.Dir / "x/williams.png", BuildPng(256, 164, ColoursOf(Picture), 3));
    // The recipe keeps its pixels bottom row first, as a BMP does. Row 0 of the picture therefore
    // goes to offset 256 * 163, and row 163 to offset 0.
    for (int Row = 0; Row < 164; ++Row)
      std::copy_n(Picture.begin() + 256 * Row, 256, Recipe.Pixels[0].begin() + 256 * (163 - Row));

    const RunResult R = E.Pack();
    ASSERT_EQ(R.Status, 0) << R.Stderr;
    ScratchDir Direct;
    WriteWholeFile(Direct / "SET.GP2", BuildCarSet(Recipe));
    // What is compared is the game after each install, not the bytes of the two car sets. A car
    // set packed without SOURCE.GP2 may thus be laid out in its own way, as long as it installs
    // the same.
    EXPECT_TRUE(Installed(E.Dir / "OUT.GP2") == Installed(Direct / "SET.GP2"));
  }
}
} // namespace

namespace {
// Line and column (both from 1) of the first occurrence of Marker in Text, plus Offset columns.
std::string Place(const std::string &Text, const std::string &Marker, size_t Offset) {
  // Works out the position an error message should give. The marker should be one whose first
  // occurrence in the edited text is the faulty place, and Offset leads from its start to the
  // column reported.
  const size_t At = Text.find(Marker);
  EXPECT_NE(At, std::string::npos) << Marker;
  // On the first line there is no newline before the marker, and the line starts at 0.
  const size_t LineStart = Text.rfind('\n', At) == std::string::npos ? 0 : Text.rfind('\n', At) + 1;
  const size_t Line = static_cast<size_t>(std::count(Text.begin(), Text.begin() + At, '\n')) + 1;
  // Columns count bytes. For the marker "CarNumberA = 256" at the start of a line, Offset 13 gives
  // column 14, the first digit of the value.
  return std::to_string(Line) + ":" + std::to_string(At - LineStart + 1 + Offset);
}

TEST(Pack, TomlErrorsNameFileLineColumnAndFieldAndWriteNothing) {
  struct Case {
    const char *Name;
    std::string From, To; // the edit of CARSET.TOML
    bool Source;          // SOURCE.GP2 stays in the folder
    std::string Marker;   // where the error is, in the edited file
    size_t Offset;
    // Field is the path within the file, such as Teams[0].RPower. Why is the end of the message;
    // the check leaves open what may stand between the two.
    std::string Field, Why;
  };
  CarSetRecipe Recipe = NamedRecipe(400, 160);
  // Teams 0 and 1 and drivers 0 to 3 keep the names of NamedRecipe, because the cases below search
  // for 'Harrowby', 'Kestrel Motor' and the Hex record of driver 2.
  ShortNames(Recipe, 2, 4);
  const CarSetData &D = Recipe.Data;
  // The values come from the recipe so that the text is really in the extracted file. The newline
  // at the end keeps a short number from matching the start of a longer one.
  const std::string RPower = "RPower = " + std::to_string(D.RPower[0]) + "\n";
  const std::string QGripA = "QGripA = " + std::to_string(D.QGripA[0]) + "\n";
  const std::string Aid = "DriverAid1 = " + std::to_string(Recipe.GameSettings[0]) + "\n";
  const std::string Fail = "Fail = " + std::to_string(D.Fail[0]) + "\n";
  const std::string Cockpit = "Cockpit = [ " + std::to_string(D.Cockpit[0][0]) + ", " +
                              std::to_string(D.Cockpit[0][1]) + ", " +
                              std::to_string(D.Cockpit[0][2]) + " ]";
  // The range cases use the first value outside: 256 for a byte, 65536 for 16 bits, -32769 for a
  // signed setting. The tyre flag case turns "HasTyres = 101" into "HasTyres = 0" and a comment
  // line "# was 101". A missing field has no place of its own, so its error points at the header
  // of its table.
  const Case Cases[] = {
      {"syntax", "[CarSet]\n", "[CarSet\n", true, "[CarSet", 7, "syntax",
       "Error while parsing table header: expected ']', saw '\\n'"},
      {"car number over 255", "CarNumberA = 1\n", "CarNumberA = 256\n", true, "CarNumberA = 256",
       13, "Teams[0].CarNumberA", "256 is out of range 0 to 255"},
      {"16-bit value over its range", RPower, "RPower = 65536\n", true, "RPower = 65536", 9,
       "Teams[0].RPower", "65536 is out of range 0 to 65535"},
      {"setting under its range", Aid, "DriverAid1 = -32769\n", true, "DriverAid1 = -32769", 13,
       "Settings.DriverAid1", "-32769 is out of range -32768 to 32767"},
      {"not an integer", Fail, "Fail = 'x'\n", true, "Fail = 'x'", 7, "Teams[0].Fail",
       "must be an integer"},
      {"two cockpit colours", Cockpit, "Cockpit = [ 1, 2 ]", true, "Cockpit = [ 1", 10,
       "Teams[0].Cockpit", "must be an array of 3 integers"},
      {"name too long", "TeamName = 'Harrowby'", "TeamName = 'Harrowby Corvane'", true,
       "TeamName = 'Harrowby C", 11, "Teams[0].TeamName",
       "16 characters, at most 12 (the record is 13 bytes with its NUL)"},
      {"name outside code page 437", "TeamName = 'Harrowby'", "TeamName = '\xE2\x82\xAC'", true,
       "TeamName = '\xE2\x82", 11, "Teams[0].TeamName",
       "character U+20AC is not a letter of code page 437"},
      {"a character of the reader's stand-ins, as an escape", "TeamName = 'Harrowby'",
       "TeamName = \"Caf\\U000F00E9\"", true, "TeamName = \"", 11, "Teams[0].TeamName",
       "character U+F00E9 is not a letter of code page 437"},
      {"hex of too few bytes",
       "Hex = '4E 69 6C 73 20 4F 6B 61 72 73 75 6E 64 01 00 00 00 00 00 00 00 00 00 00'",
       "Hex = '55 6B'", true, "Hex = '55 6B' }", 6, "Drivers[2].Name.Hex",
       "2 bytes, the record has 24"},
      {"unknown key", "Slot = 0\n", "Slot = 0\nColour = 3\n", true, "Colour = 3", 0,
       "Teams[0].Colour", "unknown key"},
      {"unknown key near a known one", RPower, "Rp" + RPower.substr(2), true, "Rpower", 0,
       "Teams[0].Rpower", "unknown key; did you mean RPower?"},
      {"a string not closed", "TeamName = 'Harrowby'", "TeamName = 'Harrowby", true,
       "TeamName = 'Harrowby", 20, "syntax",
       "the string is not closed: its closing quote is missing before the end of the line"},
      {"a file in another encoding", "TeamName = 'Harrowby'",
       "TeamName = 'Harro\xE9"
       "by'",
       true, "TeamName = 'Harro", 17, "text",
       "byte 0xE9 is not UTF-8 (the file is in another encoding): save CARSET.TOML as UTF-8"},
      {"unknown table", "[CarSet]\n", "[Extra]\nA = 1\n[CarSet]\n", true, "[Extra]", 1, "Extra",
       "unknown key"},
      {"another form than SOURCE.GP2's", "Form = 160", "Form = 120", true, "Form = 120", 7,
       "CarSet.Form", "120, but SOURCE.GP2 is of version 160 and the car set keeps its form"},
      {"slots out of order", "Slot = 1\n", "Slot = 2\n", true, "Slot = 2\n", 7, "Teams[1].Slot",
       "2 in the table of slot 1 (the tables go in slot order)"},
      {"missing without SOURCE.GP2", QGripA, "", false, "[[Drivers]]", 0, "Drivers[0].QGripA",
       "missing, and there is no SOURCE.GP2"},
      {"tyre flag against the pictures", "HasTyres = ", "HasTyres = 0\n# was ", false,
       "HasTyres = 0", 11, "CarSet.HasTyres", "0, but the four tyre pictures are in the folder"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Extracted anew for each case, so one case's edit cannot reach the next.
    const Extracted E(Recipe);
    std::string Toml = E.Toml();
    if (!C.Source) {
      // 'Kestrel Motor' has 13 characters and leaves no room for the NUL in its record. Left in,
      // it would be a second fault, and the case expects exactly one line.
      fs::remove(E.Dir / "x/SOURCE.GP2");
      // A name that fills its record is taken only over SOURCE.GP2.
      Toml = Replaced(Toml, "'Kestrel Motor'", "'Kestrel'");
    }
    Toml = Replaced(Toml, C.From, C.To);
    E.SetToml(Toml);
    // Listed after the edits, so a difference later can only come from the pack.
    const std::vector<std::string> Before = ListDir(E.Dir / "x");
    const RunResult R = E.Pack();
    EXPECT_EQ(R.Status, 1);
    // The place is looked up in the edited text, since an edit that adds lines moves what follows
    // it.
    const std::string Head =
        NativePath("x/CARSET.TOML") + ":" + Place(Toml, C.Marker, C.Offset) + ": " + C.Field + ": ";
    EXPECT_EQ(R.Stderr.rfind(Head, 0), 0u) << R.Stderr;
    EXPECT_NE(R.Stderr.find(C.Why + "; nothing was written.\n"), std::string::npos) << R.Stderr;
    // One newline means one fault and no closing count. A single fault carries "nothing was
    // written" on its own line.
    EXPECT_EQ(std::count(R.Stderr.begin(), R.Stderr.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(E.Dir / "OUT.GP2"));
    EXPECT_EQ(ListDir(E.Dir / "x"), Before);
  }
}
} // namespace

namespace {
TEST(Pack, RefusesWhatItCannotBuildAndWritesNothing) {
  struct Case {
    const char *Name;
    // Changes the extracted folder before the run. Cases that need no change give an empty lambda,
    // as an empty std::function would throw when called.
    std::function<void(const Extracted &)> Prepare;
    std::vector<std::string> Args;
    std::string Stderr;
  };
  // The inner lambda copies Name, since the parameter is gone by the time Prepare runs. The
  // pointer it keeps stays valid because the callers pass string literals.
  const auto Remove = [](const char *Name) {
    return [=](const Extracted &E) { fs::remove(E.Dir / (std::string("x/") + Name)); };
  };
  // The name is joined to x/, so "../OUT.GP2" puts a file beside the folder. That is how the first
  // case makes an output that already exists.
  const auto Picture = [](const char *Name, Bytes File) {
    return [=](const Extracted &E) { WriteWholeFile(E.Dir / (std::string("x/") + Name), File); };
  };
  const std::string Nothing = "; nothing was written.\n";
  const std::string Usage = "Usage: velmora --pack <folder> <Car Set> [--force] [--dither]\n";
  // The fault of team 1's 'Kestrel Motor', which fills its record. It appears in the cases that
  // remove SOURCE.GP2, on top of the fault they are about.
  const std::string TooLong = "13 characters, at most 12 (the record is 13 bytes with its NUL)";
  // Standard error is compared whole, so the positions 35:12 and 8:12 depend on the layout in
  // which --extract writes CARSET.TOML; a line added near its top moves them. Column 12 is where
  // the value starts after "TeamName = " or "HasTyres = ". Several faults each get a line, and the
  // last line gives their number.
  const Case Cases[] = {
      {"existing output",
       Picture("../OUT.GP2", {1, 2, 3}),
       {"x", "OUT.GP2"},
       "OUT.GP2 - Exists (--force replaces it)" + Nothing},
      {"output over SOURCE.GP2, forced",
       [](const Extracted &) {},
       {"x", NativePath("x/SOURCE.GP2"), "--force"},
       NativePath("x/SOURCE.GP2") + " - It is one of the inputs" + Nothing},
      {"output over a picture through another spelling, forced",
       [](const Extracted &) {},
       {"x", NativePath("x/../x/FERRARI.BMP"), "--force"},
       NativePath("x/../x/FERRARI.BMP") + " - It is one of the inputs" + Nothing},
      {"a BMP and a PNG of one picture",
       Picture("Lotus.png", BuildPng(256, 164, Rgb(256 * 164), 3)),
       {"x", "OUT.GP2"},
       NativePath("x/LOTUS.BMP") + " - Both it and " + NativePath("x/Lotus.png") +
           " are there: one picture of LOTUS at most" + Nothing},
      {"a picture of the wrong size",
       Picture("HELMETS1.BMP", BuildBmp(256, 164, Bytes(256 * 164))),
       {"x", "OUT.GP2"},
       NativePath("x/HELMETS1.BMP") +
           " - wrong size: the picture is 256 x 164, 256 x 180 expected" + Nothing},
      {"no CARSET.TOML",
       Remove("CARSET.TOML"),
       {"x", "OUT.GP2"},
       NativePath("x/CARSET.TOML") + " - File Not Found" + Nothing},
      {"no car picture and no SOURCE.GP2",
       [](const Extracted &E) {
         // With SOURCE.GP2 gone there is nothing to take the missing car picture from. While it is
         // there, a picture that is not in the folder comes from it.
         fs::remove(E.Dir / "x/SOURCE.GP2");
         fs::remove(E.Dir / "x/SAUBER.BMP");
       },
       {"x", "OUT.GP2"},
       // Every fault at once: the name that fills its record is taken only over SOURCE.GP2.
       NativePath("x/SAUBER.BMP") + " - Missing, and there is no SOURCE.GP2 to take it from\n" +
           NativePath("x/CARSET.TOML") + ":35:12: Teams[1].TeamName: " + TooLong +
           "\nOUT.GP2 - 2 faults" + Nothing},
      {"three tyre pictures and no SOURCE.GP2",
       [](const Extracted &E) {
         fs::remove(E.Dir / "x/SOURCE.GP2");
         // One missing tyre picture gives two faults: the set of four is incomplete, and HasTyres
         // in CARSET.TOML still says 101. With the name that is too long this makes three.
         fs::remove(E.Dir / "x/B2RTR.BMP");
       },
       {"x", "OUT.GP2"},
       NativePath("x/B2RTR.BMP") + " - Missing: the tyres take all four pictures or none\n" +
           NativePath("x/CARSET.TOML") +
           ":8:12: CarSet.HasTyres: 101, but the folder does not hold the four tyre pictures\n" +
           NativePath("x/CARSET.TOML") + ":35:12: Teams[1].TeamName: " + TooLong +
           "\nOUT.GP2 - 3 faults" + Nothing},
      {"damaged SOURCE.GP2",
       [](const Extracted &E) {
         // A copy, because E is const and its CarSet is still needed for the size check after the
         // run.
         Bytes Source = E.CarSet;
         // One flipped bit keeps the length and breaks the match with the checksum trailer.
         Source[100] ^= 1;
         WriteWholeFile(E.Dir / "x/SOURCE.GP2", Source);
       },
       {"x", "OUT.GP2"},
       NativePath("x/SOURCE.GP2") +
           " - File is Damaged: its checksum trailer does not match (--force takes it as it "
           "is).\n"},
      {"not a folder",
       [](const Extracted &) {},
       {"SET.GP2", "OUT.GP2"},
       "SET.GP2 is a file, not a folder: velmora --pack takes a folder there, <folder>.\n" + Usage},
      {"one operand",
       [](const Extracted &) {},
       {"x"},
       "velmora --pack: argument(s) missing.\n" + Usage},
  };
  CarSetRecipe Recipe = NamedRecipe(500, 160);
  ShortNames(Recipe, 2, 4);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const Extracted E(Recipe);
    // The preparation comes before the listings and the copy of OUT.GP2 below, so they hold the
    // state the run must leave alone.
    C.Prepare(E);
    const std::vector<std::string> Before = ListDir(E.Dir.Path), InFolder = ListDir(E.Dir / "x");
    // Empty where the case has no output beforehand. The existing output case fills it with its
    // three bytes, which are compared after the run.
    const Bytes Out = fs::exists(E.Dir / "OUT.GP2") ? ReadWholeFile(E.Dir / "OUT.GP2") : Bytes();
    const RunResult R = E.Pack(C.Args);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr, C.Stderr);
    // An OUT.GP2 or a temporary file left behind by the refused run would show as a new name here.
    EXPECT_EQ(ListDir(E.Dir.Path), Before);
    EXPECT_EQ(ListDir(E.Dir / "x"), InFolder);
    if (!Out.empty()) {
      EXPECT_TRUE(ReadWholeFile(E.Dir / "OUT.GP2") == Out);
    }
    // Some cases remove SOURCE.GP2, which the empty alternative allows for. The length is compared
    // and not the content, because the damaged case changes a byte on purpose.
    EXPECT_TRUE(ReadWholeFile(E.Dir / "x/SOURCE.GP2").empty() ||
                ReadWholeFile(E.Dir / "x/SOURCE.GP2").size() == E.CarSet.size());
  }
}

TEST(Pack, ForceReplacesAnOutputAndPicturesOffThePaletteAreReported) {
  CarSetRecipe Recipe = NamedRecipe(600, 160);
  const Extracted E(Recipe);
  WriteWholeFile(E.Dir / "OUT.GP2", {1, 2, 3});
  // The car of MINARDI as a 24-bit BMP, its colours a little off the palette's.
  FixtureRandom Random(601);
  // 256 * 164 = 41984, the number of changed pixels the report has to name.
  Rgb Colours(256 * 164);
  // The XOR flips the lowest bit of red, so a red of 0x40 becomes 0x41. The report counts all
  // pixels as changed, so none of the altered colours may itself be in the palette.
  for (uint32_t &C : Colours)
    C = GamePalette[Random.Next() % 180] ^ 0x010000;
  WriteWholeFile(E.Dir / "x/MINARDI.BMP", BuildTruecolourBmp(256, 164, Colours, 24));
  // Here --force stands before the operands, while other tests put it after them; both orders are
  // taken.
  const RunResult R = E.Pack({"--force", "x", "OUT.GP2"});
  EXPECT_EQ(R.Status, 0);
  const std::string Report = NativePath("x/MINARDI.BMP") +
                             " - mapped to the game palette by colour: 41984 pixels changed colour";
  // A prefix test: what the report says after the pixel count is left open.
  EXPECT_EQ(R.Stderr.rfind(Report, 0), 0u) << R.Stderr;
  EXPECT_TRUE(R.Stderr.ends_with(
      "\n" + Written("OUT.GP2", "version 160, with tyres, with game settings, over SOURCE.GP2")))
      << R.Stderr;
  // Everything but the picture and the trailer as it was.
  const Bytes Out = ReadWholeFile(E.Dir / "OUT.GP2");
  // The loop below indexes both vectors by the size of Out, so unequal sizes have to stop the test
  // here.
  ASSERT_EQ(Out.size(), E.CarSet.size());
  CarSetPlacement P;
  // Built a second time for P alone, which receives the offsets at which the sections and pictures
  // of this recipe lie.
  BuildCarSet(Recipe, &P);
  size_t Differ = 0;
  // The last four bytes, the checksum trailer, are left out, as they change with the picture.
  // Adding 4 to i, and not taking 4 from the size, avoids an unsigned wrap on a very short file.
  for (size_t i = 0; i + 4 < Out.size(); ++i)
    if (Out[i] != E.CarSet[i]) {
      ++Differ;
      // Picture 8 is MINARDI. A differing byte has to lie within its 41984 pixels, from
      // FirstPixel[8] up to but not including FirstPixel[8] + 41984.
      EXPECT_GE(static_cast<int64_t>(i), P.FirstPixel[8]);
      EXPECT_LT(static_cast<int64_t>(i), P.FirstPixel[8] + 256 * 164);
    }
  // Without this the loop would also pass if the new picture had been ignored and nothing had
  // changed.
  EXPECT_GT(Differ, 0u);
}

// A typo in a picture's name left the old picture in place without a word: every file the folder
// holds is one --pack takes, and every fault is told in the one run, nothing written.
TEST(Pack, ReportsEveryFaultOfTheFolderInOneRun) {
  CarSetRecipe Recipe = NamedRecipe(700, 160);
  ShortNames(Recipe, 2, 4);
  const Extracted E(Recipe);
  const std::vector<uint8_t> Png = BuildPng(256, 164, Rgb(256 * 164), 3);
  WriteWholeFile(E.Dir / "x/MCLARAN.PNG", Png);
  // The content is a PNG, but the ending .jpg is not one the folder takes, so the name alone makes
  // it a fault.
  WriteWholeFile(E.Dir / "x/FERRARI.jpg", Png);
  WriteWholeFile(E.Dir / "x/notes.txt", {'h', 'i'});
  // The helmets take 180 rows, so a picture of the 164 rows of a car has the wrong size.
  WriteWholeFile(E.Dir / "x/HELMETS1.BMP", BuildBmp(256, 164, Bytes(256 * 164)));
  const std::string RPower = "RPower = " + std::to_string(Recipe.Data.RPower[0]) + "\n";
  const std::string Toml = Replaced(E.Toml(), RPower, "RPower = 70000\n");
  E.SetToml(Toml);
  const std::vector<std::string> Before = ListDir(E.Dir / "x");

  const RunResult R = E.Pack();
  EXPECT_EQ(R.Status, 1);
  // Each line is searched for by itself, so the order of the reports is not fixed by this test.
  const std::string Lines[] = {
      NativePath("x/MCLARAN.PNG") + " - Not a name --pack takes (did you mean MCLAREN.PNG?)\n",
      NativePath("x/FERRARI.jpg") + " - Not a name --pack takes (did you mean FERRARI.PNG?)\n",
      NativePath("x/notes.txt") + " - Not a name --pack takes\n",
      "The folder takes CARSET.TOML, SOURCE.GP2 and the pictures WILLIAMS, TYRRELL, BENETTON, "
      "MCLAREN, FOOTWORK, LOTUS, JORDAN, LARROUS, MINARDI, LIGIER, FERRARI, SAUBER, SIMTEK, "
      "PACIFIC, HELMETS1, B1FTR, B2FTR, B1RTR, B2RTR, each as .BMP or .PNG (any case), and "
      "nothing else\n",
      NativePath("x/CARSET.TOML") + ":" + Place(Toml, "RPower = 70000", 9) +
          ": Teams[0].RPower: 70000 is out of range 0 to 65535\n",
      NativePath("x/HELMETS1.BMP") +
          " - wrong size: the picture is 256 x 164, 256 x 180 expected\n",
  };
  for (const std::string &Line : Lines)
    EXPECT_NE(R.Stderr.find(Line), std::string::npos) << Line << R.Stderr;
  // The line that explains the names is no fault of its own.
  EXPECT_TRUE(R.Stderr.ends_with("\nOUT.GP2 - 5 faults; nothing was written.\n")) << R.Stderr;
  // Seven lines: the five faults, the line that lists the names the folder takes, and the closing
  // count.
  EXPECT_EQ(std::count(R.Stderr.begin(), R.Stderr.end(), '\n'), 7);
  EXPECT_FALSE(fs::exists(E.Dir / "OUT.GP2"));
  EXPECT_EQ(ListDir(E.Dir / "x"), Before);
}

// One misnamed picture is one fault, however many lines explain it.
TEST(Pack, CountsOnlyFaultsNotTheirExplanation) {
  CarSetRecipe Recipe = NamedRecipe(750, 160);
  const Extracted E(Recipe);
  // The rename also leaves MCLAREN without a picture, but that one is taken from SOURCE.GP2 and is
  // no fault, so the misnamed file is the only one.
  fs::rename(E.Dir / "x/MCLAREN.BMP", E.Dir / "x/MCLARAN.BMP");
  const RunResult R = E.Pack();
  EXPECT_EQ(R.Status, 1);
  // Compared whole, which also fixes the singular "1 fault" in the last line.
  EXPECT_EQ(R.Stderr,
            NativePath("x/MCLARAN.BMP") +
                " - Not a name --pack takes (did you mean MCLAREN.BMP?)\n"
                "The folder takes CARSET.TOML, SOURCE.GP2 and the pictures WILLIAMS, TYRRELL, "
                "BENETTON, MCLAREN, FOOTWORK, LOTUS, JORDAN, LARROUS, MINARDI, LIGIER, FERRARI, "
                "SAUBER, SIMTEK, PACIFIC, HELMETS1, B1FTR, B2FTR, B1RTR, B2RTR, each as .BMP or "
                ".PNG (any case), and nothing else\n"
                "OUT.GP2 - 1 fault; nothing was written.\n");
  EXPECT_FALSE(fs::exists(E.Dir / "OUT.GP2"));
}

// --dither spreads the mapping's error over a picture mapped by colour, and the report says
// which pictures were dithered.
TEST(Pack, DitherIsAskedForAndReportedPerPicture) {
  const Extracted E(NamedRecipe(800, 160));
  // Red falls from 255 to 0 while blue rises from 0 to 255 across each row, from 0xFF0000 to
  // 0x0000FF, with green at 0. Such a smooth run of colours leaves errors for the dithering to
  // spread.
  Rgb Gradient(256 * 164);
  for (int y = 0; y < 164; ++y)
    for (int x = 0; x < 256; ++x)
      Gradient[static_cast<size_t>(y * 256 + x)] = static_cast<uint32_t>(255 - x) << 16 | x;
  WriteWholeFile(E.Dir / "x/MINARDI.BMP", BuildTruecolourBmp(256, 164, Gradient, 24));
  std::map<bool, Bytes> Packed;
  for (const bool Dither : {false, true}) {
    SCOPED_TRACE(Dither ? "dithered" : "plain");
    // The second run finds the OUT.GP2 of the first, so without --force it would be refused.
    std::vector<std::string> Args = {"x", "OUT.GP2", "--force"};
    if (Dither) Args.push_back("--dither");
    const RunResult R = E.Pack(Args);
    ASSERT_EQ(R.Status, 0) << R.Stderr;
    const std::string Report = NativePath("x/MINARDI.BMP") + " - " +
                               (Dither ? "dithered" : "mapped") + " to the game palette by colour";
    EXPECT_EQ(R.Stderr.rfind(Report, 0), 0u) << R.Stderr;
    // Two lines in both runs: the report on the one picture replaced and the line that the car set
    // was written.
    EXPECT_EQ(std::count(R.Stderr.begin(), R.Stderr.end(), '\n'), 2) << R.Stderr;
    // Read at once, because the next run writes over the same file.
    Packed[Dither] = ReadWholeFile(E.Dir / "OUT.GP2");
  }
  EXPECT_EQ(Packed[false].size(), Packed[true].size());
  // Both runs had the same folder, so a difference can only come from --dither. Equal bytes would
  // mean that the option was reported but not carried out.
  EXPECT_FALSE(Packed[false] == Packed[true]);
}
} // namespace
