// info_test.cpp - velmora --info: the facts of fixture car sets, as text and as JSON
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/bytes.h"
#include "support/look.h"
#include "support/run.h"

namespace {
using Json = nlohmann::json;

// Team slots 0 and 1, drivers 0 to 3 and the settings hold values typed in here; the rest
// comes from the seed.
CarSetRecipe TypedRecipe(uint16_t Form) {
  // The seed fills the whole recipe first and the lines below overwrite parts of it through the
  // reference D, so they have to come after.
  CarSetRecipe Recipe = NamedRecipe(90, Form);
  CarSetData &D = Recipe.Data;
  D.DriverZero = 1;
  // The game's power is the stored one minus 32719 in 16 bits: 32719 gives 0, 32720 gives 1, 65535
  // gives 32816, and 0 wraps round to 32817. The four values stand on both sides of that wrap.
  D.RPower[0] = 32719, D.QPower[0] = 0, D.Fail[0] = 1234;
  D.RPower[1] = 65535, D.QPower[1] = 32720, D.Fail[1] = 0;
  D.NoseCone[0] = 0, D.NoseCone[1] = 7;
  // The game's position is one higher, held in a byte: 3 becomes 4 and 255 wraps to 0.
  D.PitPos[0] = 255, D.PitPos[1] = 3;
  D.Cockpit[0] = {104, 217, 31}; // a green, one above the highest, white
  D.Cockpit[1] = {194, 216, 0};
  // The zero flag puts 0 in place of the number and the top bit flag adds 128. So 12 becomes 140,
  // 5 with both flags becomes 128, and 4 with the zero flag alone becomes 0.
  D.CarNumberA[0] = 12, D.ZeroFlagA[0] = 0, D.TopBitFlagA[0] = 1;
  D.CarNumberB[0] = 5, D.ZeroFlagB[0] = 1, D.TopBitFlagB[0] = 1;
  D.CarNumberA[1] = 3, D.ZeroFlagA[1] = 0, D.TopBitFlagA[1] = 0;
  D.CarNumberB[1] = 4, D.ZeroFlagB[1] = 1, D.TopBitFlagB[1] = 0;
  D.QGripA[0] = 100, D.QGripB[0] = 200, D.GRange[0] = 65535;
  // A value's place in this list is its entry number, 0 to 32. The first and the last do not fit
  // in a byte, so the tests see just their low bytes: 257 is written as 01, and 300 as 2C, which
  // is 300 - 256 = 44.
  Recipe.GameSettings = {257, 1,  2,  3,  4,  900, 901, 0,  10, -1, 3,  0,  1,  1,  0,  1100, 1200,
                         50,  51, 52, 53, 54, 55,  56,  57, 58, 59, 60, 61, 62, 63, 64, 300};
  return Recipe;
}

RunResult Info(const std::vector<uint8_t> &CarSet, const std::vector<std::string> &Options,
               ScratchDir &Dir) {
  // The program runs inside this folder and gets the bare name, so its messages hold SET.GP2 and
  // not the scratch path.
  WriteWholeFile(Dir / "SET.GP2", CarSet);
  std::vector<std::string> Args = {"--info", "SET.GP2"};
  Args.insert(Args.end(), Options.begin(), Options.end());
  return RunProgram(VELMORA_BIN, Args, Dir.Path);
}

std::vector<std::string> Lines(const std::string &Text) {
  std::vector<std::string> Out;
  std::istringstream In(Text);
  // Blank lines are kept as empty strings, since the row search below takes one as the end of a
  // table.
  for (std::string Line; std::getline(In, Line);)
    Out.push_back(Line);
  return Out;
}

bool HasLine(const std::vector<std::string> &All, const std::string &Line) {
  return std::find(All.begin(), All.end(), Line) != All.end();
}

TEST(Info, JsonOfBothForms) {
  for (const uint16_t Form : {uint16_t{160}, uint16_t{120}}) {
    SCOPED_TRACE(Form);
    ScratchDir Dir;
    const RunResult R = Info(BuildCarSet(TypedRecipe(Form)), {"--json"}, Dir);
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Stderr, "");
    // Parsing throws unless standard output is one whole JSON document with nothing else around
    // it.
    const Json J = Json::parse(R.Stdout);
    EXPECT_EQ(J["form"], Form);
    EXPECT_EQ(J["trailer_valid"], true);
    EXPECT_EQ(J["tyres"], true);
    EXPECT_EQ(J["game_settings"], Form == 160);
    EXPECT_EQ(J["driver_zero"], Json::parse(R"({"value": 1, "game": 255})"));
    // The sizes are asserted before any indexing, because J is const and reading past the end of a
    // const array is undefined.
    ASSERT_EQ(J["teams"].size(), 14u);
    ASSERT_EQ(J["drivers"].size(), 40u);

    const Json &T0 = J["teams"][0], &T1 = J["teams"][1];
    EXPECT_EQ(T0["jam"], "WILLIAMS");
    EXPECT_EQ(T0["team_name"], Json::parse(R"({"text": "Harrowby",
      "hex": "48 61 72 72 6F 77 62 79 00 00 00 00 00"})"));
    // Thirteen characters fill the 13-byte field with no closing zero, so the reader must stop at
    // the field's end.
    EXPECT_EQ(T1["team_name"]["text"], "Kestrel Motor");
    EXPECT_EQ(T0["cars"], Json::parse(R"([
      {"number": 12, "zero_flag": false, "top_bit_flag": true, "game": 140},
      {"number": 5, "zero_flag": true, "top_bit_flag": true, "game": 128}])"));
    EXPECT_EQ(T1["cars"][1]["game"], 0);
    EXPECT_EQ(T0["rpower"], Json::parse(R"({"value": 32719, "game": 0})"));
    EXPECT_EQ(T0["qpower"], Json::parse(R"({"value": 0, "game": 32817})"));
    EXPECT_EQ(T1["rpower"]["game"], 32816);
    EXPECT_EQ(T1["qpower"]["game"], 1);
    EXPECT_EQ(T0["fail"], 1234);
    EXPECT_EQ(T0["nose_cone"], Json::parse(R"({"value": 0, "game": [2, 0]})"));
    EXPECT_EQ(T1["nose_cone"], Json::parse(R"({"value": 7, "game": [0, 7]})"));
    EXPECT_EQ(T0["pit_position"], Json::parse(R"({"value": 255, "game": 0})"));
    // An index above 216 is lowered to 216, which changes 217 but not 104. With the green fix 104
    // first becomes 217 and is then lowered too, so both columns end at 216.
    EXPECT_EQ(T0["cockpit"], Json::parse(R"([
      {"index": 104, "rgb": "#3F6F2F", "game": 104, "game_rgb": "#3F6F2F",
       "fix_greens": 216, "fix_greens_rgb": "#5F530B"},
      {"index": 217, "rgb": "#635B0F", "game": 216, "game_rgb": "#5F530B",
       "fix_greens": 216, "fix_greens_rgb": "#5F530B"},
      {"index": 31, "rgb": "#FFFFFF", "game": 31, "game_rgb": "#FFFFFF",
       "fix_greens": 31, "fix_greens_rgb": "#FFFFFF"}])"));
    // 194 becomes 214, which is under the limit of 216 and stays.
    EXPECT_EQ(T1["cockpit"][0]["fix_greens"], 214);

    EXPECT_EQ(J["drivers"][0], Json::parse(R"({"slot": 0, "team_slot": 0, "team": "WILLIAMS",
      "name": {"text": "Tomas Vell",
               "hex": "54 6F 6D 61 73 20 56 65 6C 6C 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      "car_number": 12, "qgrip_a": 100, "qgrip_b": 200, "grange": 65535})"));
    // C3 A4 is the UTF-8 form of the accented letter, as JSON needs it.
    EXPECT_EQ(J["drivers"][1]["name"]["text"], "R. J\xC3\xA4rvelin");
    // This name has a byte 01 after its letters, so it has no text and gives null. An empty name
    // is still a text and gives an empty string, as the next driver shows.
    EXPECT_EQ(J["drivers"][2]["name"]["text"], nullptr);
    EXPECT_EQ(J["drivers"][3]["name"]["text"], "");
    // The stored number is given here, although the zero flag makes the game's number 0 for the
    // same car.
    EXPECT_EQ(J["drivers"][3]["car_number"], 4);
    EXPECT_EQ(J["drivers"][39]["team"], nullptr);
    // Two drivers share a team slot, so driver 39 falls in slot 39 / 2 = 19. Teams exist only for
    // slots 0 to 13, hence the null team.
    EXPECT_EQ(J["drivers"][39]["team_slot"], 19);

    if (Form == 120) {
      // The older form has no settings; the key is expected to hold null.
      EXPECT_TRUE(J["settings"].is_null());
      continue;
    }
    ASSERT_EQ(J["settings"].size(), 33u);
    struct Case {
      int Entry;
      const char *Key;
      int Value;
      const char *File, *Writes;
      int Times;
    };
    // Words are written low byte first: 900 is 0384 in hex and gives 84 03. Some values select
    // other bytes: a RandomPower of 0 gives five 90s, the processor's no-operation code, and a
    // DamageSecond of -1 gives 7FFFFFFF, the largest signed 32-bit number. MaxLaps16 is written in
    // two places.
    const Case Cases[] = {
        {0, "DriverAid1", 257, "GP2.EXE", "01", 1},
        {5, "RacePower", 900, "GP2.EXE", "84 03", 1},
        {7, "RandomPower", 0, "GP2.EXE", "90 90 90 90 90", 1},
        {9, "DamageSecond", -1, "GP2.EXE", "FF FF FF 7F", 1},
        {10, "SaveFileByte", 3, "F1GSTATE.SAV", "03", 1},
        {11, "Records", 0, "GP2.EXE", "72 38 72 5C", 1},
        {12, "CCsFuel", 1, "GP2.EXE", "EB", 1},
        {13, "PitSpeed", 1, "GP2.EXE", "CC 02", 1},
        {14, "SpeedLimit", 0, "GP2.EXE", "74", 1},
        {32, "MaxLaps16", 300, "GP2.EXE", "2C", 2},
    };
    for (const Case &c : Cases) {
      SCOPED_TRACE(c.Key);
      const Json &S = J["settings"][static_cast<size_t>(c.Entry)];
      EXPECT_EQ(S["entry"], c.Entry);
      EXPECT_EQ(S["key"], c.Key);
      EXPECT_EQ(S["value"], c.Value);
      EXPECT_EQ(S["file"], c.File);
      EXPECT_EQ(S["writes"], c.Writes);
      EXPECT_EQ(S["times"], c.Times);
      EXPECT_FALSE(S["meaning"].get<std::string>().empty());
    }
  }
}

// A table row's cells: the columns stand two or more spaces apart.
std::vector<std::string> Cells(const std::string &Line) {
  std::vector<std::string> Out;
  size_t At = 0;
  while (At < Line.size()) {
    // A single space stays inside a cell, so "Kestrel Motor" is one cell. A blank cell would melt
    // into the gap and shift those after it.
    const size_t Gap = Line.find("  ", At);
    // With no further gap this length runs far past the end, and substr cuts it to the rest of the
    // line.
    Out.push_back(Line.substr(At, Gap - At));
    if (Gap == std::string::npos) break;
    At = Line.find_first_not_of(' ', Gap);
  }
  return Out;
}

TEST(Info, TextOfBothForms) {
  for (const uint16_t Form : {uint16_t{160}, uint16_t{120}}) {
    SCOPED_TRACE(Form);
    ScratchDir Dir;
    const RunResult R = Info(BuildCarSet(TypedRecipe(Form)), {}, Dir);
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Stderr, "");
    const std::vector<std::string> L = Lines(R.Stdout);
    ASSERT_GE(L.size(), 2u);
    EXPECT_EQ(L[0], "SET.GP2: a version " + std::to_string(Form) +
                        " car set; its trailer is valid; with tyres, " +
                        (Form == 160 ? "with" : "without") + " game settings.");
    EXPECT_EQ(L[1], "Driver zero: 1 (GP2.EXE gets FF)");
    // The rows of a table, by their first cells, after the line that names the table.
    const auto Row = [&](const std::string &Table, const std::vector<std::string> &Start) {
      // Takes the first line that begins with the table's name. "Teams" cannot hit "Team values"
      // by mistake, as the fifth letter differs.
      auto Line = std::find_if(L.begin(), L.end(),
                               [&](const std::string &Text) { return Text.rfind(Table, 0) == 0; });
      for (; Line != L.end() && !Line->empty(); ++Line) {
        const std::vector<std::string> C = Cells(*Line);
        // Only the leading cells are compared, so a row is found by its number alone and returned
        // whole.
        if (C.size() >= Start.size() && std::equal(Start.begin(), Start.end(), C.begin())) return C;
      }
      // One telling cell makes a failed comparison readable, and a later at(2) or at(4) throws
      // instead of reading past the end.
      return std::vector<std::string>{"(no row)"};
    };
    using Row_ = std::vector<std::string>;
    EXPECT_EQ(Row("Teams", {"0"}), (Row_{"0", "WILLIAMS", "Harrowby", "Corvane",
                                         "12, top bit -> 140", "5, zero, top bit -> 128"}));
    EXPECT_EQ(Row("Teams", {"1"}),
              (Row_{"1", "TYRRELL", "Kestrel Motor", "Ostrin", "3", "4, zero -> 0"}));
    // The last cell lists only the colours that the green fix changes: 104 is there, 217 and 31
    // are not.
    EXPECT_EQ(Row("Team values", {"0"}),
              (Row_{"0", "32719 -> 0", "0 -> 32817", "1234", "0 -> 2 0", "255 -> 0",
                    "104 #3F6F2F, 217 #635B0F -> 216, 31 #FFFFFF", "104 -> 216 #5F530B"}));
    EXPECT_EQ(Row("Team values", {"1"}),
              (Row_{"1", "65535 -> 32816", "32720 -> 1", "0", "7 -> 0 7", "3 -> 4",
                    "194 #1F3B17, 216 #5F530B, 0 #97AB7F", "194 -> 214 #534307"}));
    EXPECT_EQ(Row("Drivers", {"0"}),
              (Row_{"0", "WILLIAMS", "Tomas Vell", "12", "100", "200", "65535"}));
    EXPECT_EQ(Row("Drivers", {"1"}).at(2), "R. J\xC3\xA4rvelin");
    // A name that has no text is shown as all its 24 bytes in hex.
    EXPECT_EQ(Row("Drivers", {"2"}).at(2),
              "4E 69 6C 73 20 4F 6B 61 72 73 75 6E 64 01 00 00 00 00 00 00 00 00 00 00");
    // An empty name is printed as two quotes, which keeps its column in place for the split into
    // cells.
    EXPECT_EQ(Row("Drivers", {"3"}).at(2), "\"\"");
    EXPECT_EQ(Row("Drivers", {"39"}).at(1), "(slot 19)");
    if (Form == 120) {
      EXPECT_TRUE(HasLine(L, "Game settings: none"));
      continue;
    }
    EXPECT_EQ(Row("Game settings", {"7"}),
              (Row_{"7", "RandomPower", "random power (0 takes its call out)", "0",
                    "GP2.EXE: 90 90 90 90 90"}));
    EXPECT_EQ(Row("Game settings", {"10"}).at(4), "F1GSTATE.SAV: 03");
    EXPECT_EQ(Row("Game settings", {"13"}).at(4), "GP2.EXE: CC 02");
    // The two writes that JSON counts as times 2 are put in words here.
    EXPECT_EQ(Row("Game settings", {"32"}), (Row_{"32", "MaxLaps16", "maximum laps, table entry 16",
                                                  "300", "GP2.EXE: 2C, in both lap tables"}));
  }
}

TEST(Info, DamagedAndUnusableCarSets) {
  const CarSetRecipe Recipe = TypedRecipe(160);
  CarSetPlacement Placement;
  const std::vector<uint8_t> Good = BuildCarSet(Recipe, &Placement);
  std::vector<uint8_t> Damaged = Good;
  // One bit of a picture changes and the trailer is left as it was, so the directory still leads
  // to every section and only the checksum is wrong.
  Damaged[Placement.FirstPixel[3]] ^= 1;
  std::vector<uint8_t> SettingsOutside = Good;
  // Moves the settings block's offset, held at byte 90, to 65 bytes before the trailer, which is
  // too little room for the block. The trailer is then renewed so that the bounds check is what
  // fails.
  PutU32(SettingsOutside.data() + 90, static_cast<uint32_t>(Good.size() - 4 - 65));
  RenewTrailer(SettingsOutside);
  // Sixty bytes end before the settings offset at byte 90, so the directory itself is cut. Its
  // last four bytes become a matching trailer, which again leaves only the bounds to fail.
  std::vector<uint8_t> Short(Good.begin(), Good.begin() + 60);
  RenewTrailer(Short);
  struct Case {
    const char *Name;
    std::vector<uint8_t> CarSet;
    std::vector<std::string> Options;
    int Status;
    std::string Stderr;
    bool Shown;
  };
  const Case Cases[] = {
      {"damaged trailer: shown under a warning",
       Damaged,
       {},
       0,
       "Warning: SET.GP2 - its checksum trailer does not match; the file may be damaged.\n",
       true},
      {"settings block past the end",
       SettingsOutside,
       {"--json"},
       1,
       "SET.GP2 - Its section game settings lies outside the file!\n",
       false},
      {"shorter than its directory",
       Short,
       {},
       1,
       "SET.GP2 - Its section directory lies outside the file!\n",
       false},
      {"not a car set",
       {'1', '2', '0', '0'},
       {},
       1,
       "SET.GP2 - Not a supported Quillon Car Set!\nVELMORA v1.60 supports car sets created with "
       "Quillon v1.2x, v1.5x or v1.60.\n",
       false},
      {"an unknown option",
       Good,
       {"--scale"},
       1,
       "velmora: '--scale' does not go with '--info' (velmora --help lists the options)\n",
       false},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    const RunResult R = Info(c.CarSet, c.Options, Dir);
    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Stderr, c.Stderr);
    // Both sides are yes or no: whether the output opens with the sentence for a trailer that does
    // not match, and whether the case expects it.
    EXPECT_EQ(R.Stdout.rfind("SET.GP2: a version 160 car set; its trailer does NOT match;", 0) == 0,
              c.Shown);
  }
  // A fresh folder, so that no file of the cases above can be found.
  ScratchDir Dir;
  const RunResult Missing = RunProgram(VELMORA_BIN, {"--info", "NONE.GP2"}, Dir.Path);
  EXPECT_EQ(Missing.Status, 1);
  EXPECT_EQ(Missing.Stderr, "NONE.GP2 - File Not Found!\n");
  EXPECT_EQ(Missing.Stdout, "");
}
} // namespace
