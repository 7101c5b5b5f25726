// extract_test.cpp - velmora --extract: the folder's files, read back
#include <filesystem>
#include <gtest/gtest.h>
#include <toml++/toml.h>

#include "carset/names.h"
#include "host/bytes.h"
#include "support/convert_scene.h"
#include "support/look.h"
#include "support/run.h"

namespace {
// In bitmap index order, so Names[Index] is the file of the recipe's bitmap Index. The tyres come
// last, which lets a car set without them stop after the first 15.
const char *const Names[19] = {"WILLIAMS", "TYRRELL", "BENETTON", "MCLAREN", "FOOTWORK",
                               "LOTUS",    "JORDAN",  "LARROUS",  "MINARDI", "LIGIER",
                               "FERRARI",  "SAUBER",  "SIMTEK",   "PACIFIC", "HELMETS1",
                               "B1FTR",    "B2FTR",   "B1RTR",    "B2RTR"};

TEST(NameRecords, TextOrHex) {
  struct Case {
    const char *Name;
    std::vector<uint8_t> Record;
    int IsText;
    std::string Text;
  };
  // A record is text when printable bytes run up to the first NUL or the end and just NULs follow.
  // Letters are read as code page 437 and come out as UTF-8: 0x84 is U+00E4, so C3 A4; box drawing
  // 0xC9 is U+2554, so E2 95 94. A control byte, DEL or 0xFF makes the record no text.
  const Case Cases[] = {
      {"text then NULs", {'H', 'i', 'l', 'l', 0, 0, 0}, 1, "Hill"},
      {"text without a NUL", {'A', 'B', 'C'}, 1, "ABC"},
      {"all NULs", {0, 0, 0}, 1, ""},
      {"code page 437 letters", {'H', 0x84, 'k', 0x82, 0xE1, 0}, 1, "H\xC3\xA4k\xC3\xA9\xC3\x9F"},
      {"box drawing", {0xC9, 0xCD, 0xBB}, 1, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
      {"a byte after the NUL", {'A', 0, 'B', 0}, 0, ""},
      {"a control byte", {'A', 0x01, 0}, 0, ""},
      {"DEL", {0x7F, 0}, 0, ""},
      {"the no-break space 255", {'A', 0xFF}, 0, ""},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    // Starts filled, to show that the call replaces the text and also empties it when the record
    // is not text.
    std::string Text = "left over";
    EXPECT_EQ(NameRecordAsText(c.Record.data(), c.Record.size(), &Text), c.IsText);
    EXPECT_EQ(Text, c.Text);
  }
  // The hex form writes a zero byte like any other and goes on after it, so a record that is not
  // text loses nothing.
  const uint8_t Bytes[] = {0x57, 0x00, 0xFF, 0x0A};
  EXPECT_EQ(NameRecordAsHex(Bytes, 4), "57 00 FF 0A");
}

// The installed export's temporary BMPs, as the converter receives them.
std::vector<std::vector<uint8_t>> InstallBmps(const CarSetRecipe &Recipe, uint8_t Fix) {
  // Runs the install's own convert step on each bitmap and collects the BMP the converter
  // received, which gives the extract test its expected files by a second path.
  ConvertScene S;
  S.Converter();
  S.Jams();
  S.CarSet(Recipe);
  S.Options.FixGreens = Fix;
  std::vector<std::vector<uint8_t>> Bmps;
  const int Count = Recipe.Tyres ? 19 : 15;
  for (int Index = 0; Index < Count; ++Index) {
    EXPECT_EQ(S.Convert(Index).Result, 1);
    Bmps.push_back(S.Bmp(Index));
  }
  return Bmps;
}

TEST(Extract, BmpsEqualTheInstallsTemporaryBmps) {
  struct Case {
    const char *Name;
    uint16_t Form;
    bool Tyres;
    uint8_t Fix;
  };
  const Case Cases[] = {
      {"version 160 with tyres", 160, true, 0},
      {"version 160 with tyres, greens fixed", 160, true, 1},
      {"version 160 without tyres", 160, false, 0},
      {"version 120 with tyres, greens fixed", 120, true, 1},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    // The first argument depends on the form alone, 220 for version 160 and 180 for version 120,
    // so the rows with tyres, with and without the green fix, use the same recipe at version 160.
    const CarSetRecipe Recipe = NamedRecipe(60 + c.Form, c.Form, c.Tyres);
    const std::vector<std::vector<uint8_t>> Expected = InstallBmps(Recipe, c.Fix);
    ScratchDir Dir;
    const std::vector<uint8_t> CarSet = BuildCarSet(Recipe);
    WriteWholeFile(Dir / "SET.GP2", CarSet);
    std::vector<std::string> Args = {"--extract", "SET.GP2", "out"};
    if (c.Fix) Args.push_back("--fix-greens");
    const RunResult R = RunProgram(VELMORA_BIN, Args, Dir.Path);
    EXPECT_EQ(R.Status, 0);
    // CARSET.TOML and SOURCE.GP2 come on top of the BMPs: 19 + 2 = 21 files with tyres, 15 + 2 =
    // 17 without.
    const size_t Files = Expected.size() + 2;
    EXPECT_EQ(R.Stderr, NativePath("out") + " - " + std::to_string(Files) + " files written.\n");
    EXPECT_EQ(ListDir(Dir / "out").size(), Files);
    for (size_t Index = 0; Index < Expected.size(); ++Index) {
      SCOPED_TRACE(Names[Index]);
      EXPECT_TRUE(ReadWholeFile(Dir / "out" + "/" + Names[Index] + ".BMP") == Expected[Index]);
    }
    // The green fix applies to the BMPs; the copy of the car set keeps its original bytes with
    // --fix-greens too.
    EXPECT_TRUE(ReadWholeFile(Dir / "out/SOURCE.GP2") == CarSet);
  }
}

// A missing or mistyped value fails here and the test goes on with -99999. That is below the
// lowest setting written in this test, -32768, so a comparison with a setting does not pass by
// chance.
int64_t Integer(const toml::node_view<const toml::node> &Node) {
  EXPECT_TRUE(Node.is_integer());
  return Node.value_or<int64_t>(-99999);
}

// A name as the TOML file holds it: its text, or "hex:" and its bytes.
template <size_t N> std::string NameOf(const std::array<uint8_t, N> &Record) {
  // Both overloads give the same form, so a record from the recipe can be compared directly with
  // its TOML node. The prefix keeps raw bytes apart from a name that happens to read like hex.
  std::string Text;
  if (NameRecordAsText(Record.data(), N, &Text)) return Text;
  return "hex:" + NameRecordAsHex(Record.data(), N);
}
std::string NameOf(const toml::node_view<const toml::node> &Node) {
  if (Node.is_string()) return Node.value_or<std::string>("");
  EXPECT_TRUE(Node.is_table());
  return "hex:" + Node["Hex"].value_or<std::string>("?");
}

TEST(Extract, CarSetTomlReadsBackWithTheCarSetsValues) {
  for (const uint16_t Form : {uint16_t{160}, uint16_t{120}}) {
    SCOPED_TRACE(Form);
    CarSetRecipe Recipe = NamedRecipe(70, Form);
    // The two ends of the signed 16-bit range, at the first and the last of the 33 places, show
    // that sign and size survive the way through text.
    Recipe.GameSettings[0] = -32768;
    Recipe.GameSettings[32] = 32767;
    const CarSetData &D = Recipe.Data;
    ScratchDir Dir;
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(Recipe));
    ASSERT_EQ(RunProgram(VELMORA_BIN, {"--extract", "SET.GP2", "out"}, Dir.Path).Status, 0);
    const std::vector<uint8_t> Bytes = ReadWholeFile(Dir / "out/CARSET.TOML");
    const std::string Text(Bytes.begin(), Bytes.end());
    EXPECT_EQ(Text.rfind("# CARSET.TOML - ", 0), 0u);
    // toml++ is used with its exceptions off here: parse returns a result that holds either a
    // table or an error, so it must be checked before table() is taken.
    const toml::parse_result Parsed = toml::parse(Text);
    ASSERT_TRUE(Parsed) << Parsed.error().description();
    const toml::table &T = Parsed.table();

    EXPECT_EQ(Integer(T["CarSet"]["Form"]), Form);
    EXPECT_EQ(Integer(T["CarSet"]["DriverZero"]), D.DriverZero);
    // The flags hold the car set's own bytes, any non-zero one meaning yes.
    EXPECT_NE(Integer(T["CarSet"]["HasTyres"]), 0);
    EXPECT_EQ(Integer(T["CarSet"]["HasGameSettings"]) != 0, Form == 160);

    ASSERT_EQ(T["Teams"].as_array()->size(), 20u);
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(i);
      const auto Team = T["Teams"][static_cast<size_t>(i)];
      EXPECT_EQ(Integer(Team["Slot"]), i);
      EXPECT_EQ(NameOf(Team["TeamName"]), NameOf(D.TeamRecordA[i]));
      EXPECT_EQ(NameOf(Team["EngineName"]), NameOf(D.TeamRecordB[i]));
      EXPECT_EQ(Integer(Team["RPower"]), D.RPower[i]);
      EXPECT_EQ(Integer(Team["QPower"]), D.QPower[i]);
      EXPECT_EQ(Integer(Team["Fail"]), D.Fail[i]);
      EXPECT_EQ(Integer(Team["NoseCone"]), D.NoseCone[i]);
      for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(Integer(Team["Cockpit"][k]), D.Cockpit[i][k]);
      EXPECT_EQ(Team["PitCrew"].as_array()->size(), 16u);
      for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ(Integer(Team["PitCrew"][k]), D.PitCrew[i][k]);
      EXPECT_EQ(Integer(Team["PitPos"]), D.PitPos[i]);
      EXPECT_EQ(Integer(Team["CarNumberA"]), D.CarNumberA[i]);
      EXPECT_EQ(Integer(Team["CarNumberB"]), D.CarNumberB[i]);
      EXPECT_EQ(Integer(Team["ZeroFlagA"]), D.ZeroFlagA[i]);
      EXPECT_EQ(Integer(Team["ZeroFlagB"]), D.ZeroFlagB[i]);
      EXPECT_EQ(Integer(Team["TopBitFlagA"]), D.TopBitFlagA[i]);
      EXPECT_EQ(Integer(Team["TopBitFlagB"]), D.TopBitFlagB[i]);
    }
    // The loop takes its expected names from NameRecordAsText and so could share a mistake with
    // the file; these fixed texts do not depend on it.
    EXPECT_EQ(T["Teams"][0]["TeamName"].value_or<std::string>(""), "Harrowby");
    EXPECT_EQ(T["Teams"][1]["TeamName"].value_or<std::string>(""), "Kestrel Motor");

    ASSERT_EQ(T["Drivers"].as_array()->size(), 40u);
    for (int j = 0; j < 40; ++j) {
      SCOPED_TRACE(j);
      const auto Driver = T["Drivers"][static_cast<size_t>(j)];
      EXPECT_EQ(Integer(Driver["Slot"]), j);
      EXPECT_EQ(NameOf(Driver["Name"]), NameOf(D.Drivers[j]));
      EXPECT_EQ(Integer(Driver["QGripA"]), D.QGripA[j]);
      EXPECT_EQ(Integer(Driver["QGripB"]), D.QGripB[j]);
      EXPECT_EQ(Integer(Driver["GRange"]), D.GRange[j]);
    }
    EXPECT_EQ(T["Drivers"][1]["Name"].value_or<std::string>(""), "R. J\xC3\xA4rvelin");
    // The byte 01 makes this record no text, so all of its 24 bytes are written as hex, the
    // trailing zeros included.
    EXPECT_EQ(NameOf(T["Drivers"][2]["Name"]),
              "hex:4E 69 6C 73 20 4F 6B 61 72 73 75 6E 64 01 00 00 00 00 00 00 00 00 00 00");
    // The fallback differs from the expected empty text, so a missing Name key fails while an
    // empty name passes.
    EXPECT_EQ(T["Drivers"][3]["Name"].value_or<std::string>("?"), "");

    if (Form == 120) {
      EXPECT_FALSE(T.contains("Settings"));
      continue;
    }
    // The order is that of GameSettings, so Keys[n] names setting n: RacePower is place 5, and
    // MaxLaps1 to MaxLaps16 are places 17 to 32. The size check below also catches a key that is
    // not in this list.
    const char *Keys[33] = {
        "DriverAid1",    "DriverAid2",      "DriverAid3",  "DriverAid4", "DriverAid5",
        "RacePower",     "RacePowerSecond", "RandomPower", "Damage",     "DamageSecond",
        "SaveFileByte",  "Records",         "CCsFuel",     "PitSpeed",   "SpeedLimit",
        "PlayersWeight", "CCsWeight",       "MaxLaps1",    "MaxLaps2",   "MaxLaps3",
        "MaxLaps4",      "MaxLaps5",        "MaxLaps6",    "MaxLaps7",   "MaxLaps8",
        "MaxLaps9",      "MaxLaps10",       "MaxLaps11",   "MaxLaps12",  "MaxLaps13",
        "MaxLaps14",     "MaxLaps15",       "MaxLaps16"};
    EXPECT_EQ(T["Settings"].as_table()->size(), 33u);
    for (int n = 0; n < 33; ++n) {
      SCOPED_TRACE(Keys[n]);
      EXPECT_EQ(Integer(T["Settings"][Keys[n]]), Recipe.GameSettings[n]);
    }
  }
}
} // namespace

namespace {
TEST(Extract, BadInputWritesNothing) {
  const CarSetRecipe Recipe = NamedRecipe(80, 160);
  CarSetPlacement Placement;
  const std::vector<uint8_t> Good = BuildCarSet(Recipe, &Placement);
  std::vector<uint8_t> Damaged = Good;
  // One flipped bit with the trailer left as it was, so the checksum no longer matches.
  Damaged[Placement.DataSections + 5] ^= 1;
  // Overwrites a 32-bit offset in the car set and renews the trailer, so that the checksum passes
  // and the check of the offset itself is reached.
  const auto Pointing = [&](int32_t At, uint32_t Offset) {
    std::vector<uint8_t> Bad = Good;
    PutU32(Bad.data() + At, Offset);
    RenewTrailer(Bad);
    return Bad;
  };
  const std::string NotSupported =
      "OTHER.GP2 - Not a supported Quillon Car Set!\nVELMORA v1.60 "
      "supports car sets created with Quillon v1.2x, v1.5x or v1.60.\n";
  const std::string Usage =
      "Usage: velmora --extract <Car Set> <folder> [--fix-greens] [--force]\n";
  // Places 85, 75 and 70 hold the offsets of the data area, the tyres and the helmets. The tyre
  // row starts 1000 bytes before the end, inside the file, and fails because the bitmaps run on
  // past it; 0xFFFFFFF0 is -16 as a signed 32-bit value.
  const LookCase Cases[] = {
      {"no car set", Good, {"NONE.GP2", "out"}, "NONE.GP2 - File Not Found!\n"},
      {"not a car set", Good, {"OTHER.GP2", "out"}, NotSupported},
      {"damaged trailer",
       Damaged,
       {"SET.GP2", "out"},
       "SET.GP2 - File is Damaged: its checksum trailer does not match (--force takes it as it "
       "is).\n"},
      {"data area past the end",
       Pointing(85, 0x7FFFFF00u),
       {"SET.GP2", "out"},
       "SET.GP2 - Its section data area lies outside the file!\n"},
      {"tyres past the end",
       Pointing(75, static_cast<uint32_t>(Good.size() - 1000)),
       {"SET.GP2", "out"},
       "SET.GP2 - Its section tyre bitmaps lies outside the file!\n"},
      {"helmets before the start",
       Pointing(70, 0xFFFFFFF0u),
       {"SET.GP2", "out"},
       "SET.GP2 - Its section helmet bitmap lies outside the file!\n"},
      {"folder not empty",
       Good,
       {"SET.GP2", "full"},
       NativePath("full") + " - The folder is not empty; nothing was written.\n"},
      {"folder is a file",
       Good,
       {"SET.GP2", "OTHER.GP2"},
       "OTHER.GP2 is a file, not a folder: velmora --extract takes a folder there, <folder>.\n" +
           Usage},
      {"parent missing",
       Good,
       {"SET.GP2", NativePath("none/out")},
       NativePath("none/out") + " - Cannot make the folder: No such file or directory\n"},
      {"unknown option",
       Good,
       {"SET.GP2", "out", "--json"},
       "velmora: '--json' does not go with '--extract' (velmora --help lists the options)\n"},
      {"no folder", Good, {"SET.GP2"}, "velmora --extract: argument(s) missing.\n" + Usage},
      {"three operands",
       Good,
       {"SET.GP2", "out", "more"},
       "velmora --extract: too many arguments.\n" + Usage},
  };
  for (const LookCase &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    WriteWholeFile(Dir / "SET.GP2", c.CarSet);
    WriteWholeFile(Dir / "OTHER.GP2", {'G', 'P', '2', 0, 0, 0, 0, 0});
    std::filesystem::create_directory(Dir / "full");
    WriteWholeFile(Dir / "full/KEEP.TXT", {'k'});
    std::vector<std::string> Args = {"--extract"};
    Args.insert(Args.end(), c.Args.begin(), c.Args.end());
    const RunResult R = RunProgram(VELMORA_BIN, Args, Dir.Path);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr, c.Stderr);
    // No row may leave an out folder, not even an empty one, and the folder that was not empty
    // keeps its one file.
    EXPECT_EQ(ListDir(Dir.Path), (std::vector<std::string>{"OTHER.GP2", "SET.GP2", "full"}));
    EXPECT_EQ(ListDir(Dir / "full"), std::vector<std::string>{"KEEP.TXT"});
  }
}

TEST(Extract, ForceTakesADamagedCarSetUnderAWarning) {
  const CarSetRecipe Recipe = NamedRecipe(81, 120, false);
  std::vector<uint8_t> Damaged = BuildCarSet(Recipe);
  // Flips the last byte of the file, which belongs to the trailer: the data is whole and just the
  // checksum comparison fails.
  Damaged[Damaged.size() - 1] ^= 0xFF;
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", Damaged);
  std::filesystem::create_directory(Dir / "empty");
  // Options may stand before or after the operands. An empty folder that already exists is
  // accepted, and 15 BMPs plus the TOML file and the copy make 17.
  const RunResult R =
      RunProgram(VELMORA_BIN, {"--force", "SET.GP2", "empty", "--extract"}, Dir.Path);
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr, "Warning: SET.GP2 - its checksum trailer does not match; the file may be "
                      "damaged.\n" +
                          NativePath("empty") + " - 17 files written.\n");
  // --force does not repair anything: the copy keeps the wrong trailer.
  EXPECT_TRUE(ReadWholeFile(Dir / "empty/SOURCE.GP2") == Damaged);
}
} // namespace
