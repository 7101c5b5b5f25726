// info.cpp - velmora --info: what a car set holds and what an install would write
#include "commands/info.h"

#include <cstdio>
#include <string>
#include <vector>

#include "artwork/convert.h"
#include "carset/names.h"
#include "carset/text.h"
#include "carset/toml.h"
#include "commands/look.h"
#include "game/values.h"
#include "host/bytes.h"
#include "picture/palette.h"

using Json = nlohmann::ordered_json;

namespace {
// "text" is null when the record cannot be given as text, while "hex" is always there with every
// byte of the record. Text() relies on that to have something to show.
Json NameOf(const LookCarSet &Set, CarSetSectionId Section, int Slot) {
  const uint8_t *Record = DataEntry(Set.Sections.data(), Section, Slot);
  const size_t Length = static_cast<size_t>(DataSections[Section].EntrySize);
  std::string Text;
  Json Name;
  Name["text"] = NameRecordAsText(Record, Length, &Text) ? Json(Text) : Json(nullptr);
  Name["hex"] = NameRecordAsHex(Record, Length);
  return Name;
}

// Takes the first byte of the entry only, so it suits sections with one-byte entries; those with
// two-byte entries go through Word.
uint8_t Byte(const LookCarSet &Set, CarSetSectionId Section, int Slot) {
  return *DataEntry(Set.Sections.data(), Section, Slot);
}
uint16_t Word(const LookCarSet &Set, CarSetSectionId Section, int Slot) {
  return GetU16(DataEntry(Set.Sections.data(), Section, Slot));
}

// The buffer fits exactly: the #, six digits and the NUL.
std::string Rgb(uint8_t Index) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "#%06X", static_cast<unsigned>(GamePalette[Index]));
  return Text;
}

// The flags are shown as yes or no, but GameCarNumber gets the three bytes as they are stored, so
// "game" follows from the same data that the other keys show.
Json Car(const LookCarSet &Set, int Slot, CarSetSectionId Number, CarSetSectionId Zero,
         CarSetSectionId TopBit) {
  const uint8_t N = Byte(Set, Number, Slot), Z = Byte(Set, Zero, Slot), T = Byte(Set, TopBit, Slot);
  return {{"number", N},
          {"zero_flag", Z != 0},
          {"top_bit_flag", T != 0},
          {"game", GameCarNumber(N, Z, T)}};
}

Json Power(uint16_t Value) {
  return {{"value", Value}, {"game", GamePower(Value)}};
}

Json CockpitColours(const LookCarSet &Set, int Slot) {
  const uint8_t *Entry = DataEntry(Set.Sections.data(), ::Cockpit, Slot);
  // FixTeamColours works in place, so each variant gets its own copy and Entry keeps the stored
  // indexes. Plain is the result without the greens fix, Fixed the result with it.
  uint8_t Plain[3] = {Entry[0], Entry[1], Entry[2]};
  uint8_t Fixed[3] = {Entry[0], Entry[1], Entry[2]};
  FixTeamColours(Plain, 3, 0);
  FixTeamColours(Fixed, 3, 1);
  Json Colours = Json::array();
  for (int k = 0; k < 3; ++k)
    Colours.push_back({{"index", Entry[k]},
                       {"rgb", Rgb(Entry[k])},
                       {"game", Plain[k]},
                       {"game_rgb", Rgb(Plain[k])},
                       {"fix_greens", Fixed[k]},
                       {"fix_greens_rgb", Rgb(Fixed[k])}});
  return Colours;
}

Json SettingsEntries(const LookCarSet &Set) {
  // Null, not an empty array: TextOf tests for null to say that there are no settings.
  if (!Set.Directory.HasGameSettings) return nullptr;
  Json Entries = Json::array();
  for (int n = 0; n < GameSettingCount; ++n) {
    const SettingWrite W = SettingBytes(Set.Settings.data(), n);
    // Entries from SettingMaxLaps onward count as written twice; TextOf turns the 2 into "in both
    // lap tables".
    const int Laps = n >= SettingMaxLaps;
    Entries.push_back({{"entry", n},
                       {"key", GameSettingKey(n)},
                       {"meaning", GameSettingMeaning(n)},
                       {"value", GetI16(Set.Settings.data() + 2 * n)},
                       {"file", n == SettingSaveFileByte ? "F1GSTATE.SAV" : "GP2.EXE"},
                       {"writes", NameRecordAsHex(W.Bytes, static_cast<size_t>(W.Length))},
                       {"times", Laps ? 2 : 1}});
  }
  return Entries;
}
} // namespace

// Builds the one document behind both outputs. The ordered JSON type keeps keys as they are
// inserted, so the order of these statements is the order in the dump. TextOf looks the keys up by
// name in a const document, where a missing key is undefined behaviour, so a key renamed here must
// be renamed there too.
Json CarSetInfo(const LookCarSet &Set) {
  Json Info;
  // JSON holds UTF-8 only; an old archive's Latin-1 name keeps its bytes as \xHH.
  int Escaped = 0;
  Info["car_set"] = EscapedText(Set.Path, EscapeInvalidUtf8, &Escaped);
  // Tells a reader of the JSON whether car_set is the path as it stands or a form with escapes in
  // it.
  Info["car_set_escaped"] = Escaped != 0;
  Info["form"] = Set.Form;
  Info["trailer_valid"] = Set.TrailerValid != 0;
  Info["tyres"] = Set.Directory.HasTyres != 0;
  Info["game_settings"] = Set.Directory.HasGameSettings != 0;
  Info["driver_zero"] = {{"value", Set.DriverZero}, {"game", DriverZeroByte(Set.DriverZero)}};
  Json Teams = Json::array();
  for (int i = 0; i < CarCount; ++i) {
    const uint8_t Cone = Byte(Set, NoseCone, i), Pit = Byte(Set, PitPos, i);
    Teams.push_back(
        {{"slot", i},
         {"jam", std::string(szJams[static_cast<size_t>(i)])},
         {"team_name", NameOf(Set, TeamRecordA, i)},
         {"engine_name", NameOf(Set, TeamRecordB, i)},
         {"cars", Json::array({Car(Set, i, CarNumberA, ZeroFlagA, TopBitFlagA),
                               Car(Set, i, CarNumberB, ZeroFlagB, TopBitFlagB)})},
         {"rpower", Power(Word(Set, RPower, i))},
         {"qpower", Power(Word(Set, QPower, i))},
         {"fail", Word(Set, Fail, i)},
         {"nose_cone", {{"value", Cone}, {"game", Json::array({NoseConeFirstByte(Cone), Cone})}}},
         {"pit_position", {{"value", Pit}, {"game", GamePitPos(Pit)}}},
         {"cockpit", CockpitColours(Set, i)}});
  }
  Info["teams"] = Teams;
  Json Drivers = Json::array();
  // The local Json named Drivers hides the section of that name, hence the :: here and below.
  for (int j = 0; j < DataSections[::Drivers].Entries; ++j) {
    // Two driver slots share a team: slots 0 and 1 belong to team 0, and slot 7 to team 3 as its
    // car B. A team slot from CarCount onward has no JAM name, so "team" is null there.
    const int Team = j / 2;
    Drivers.push_back(
        {{"slot", j},
         {"team_slot", Team},
         {"team", Team < CarCount ? Json(szJams[static_cast<size_t>(Team)]) : Json(nullptr)},
         {"name", NameOf(Set, ::Drivers, j)},
         {"car_number", Byte(Set, j % 2 ? CarNumberB : CarNumberA, Team)},
         {"qgrip_a", Word(Set, QGripA, j)},
         {"qgrip_b", Word(Set, QGripB, j)},
         {"grange", Word(Set, GRange, j)}});
  }
  Info["drivers"] = Drivers;
  Info["settings"] = SettingsEntries(Set);
  return Info;
}

namespace {
// Columns as wide as their widest cell; a UTF-8 character counts as one column.
struct TextTable {
  std::vector<std::vector<std::string>> Rows;
  // Goes over the rows twice, as no line can be padded before the widest cell of each column is
  // known. The text is added to Out, which keeps what it already had.
  void Print(std::string &Out) const {
    std::vector<size_t> Widths;
    for (const auto &Row : Rows)
      for (size_t c = 0; c < Row.size(); ++c) {
        // Cells are visited from column 0 upward, so adding one width at a time is enough, and
        // rows may differ in length.
        if (Widths.size() <= c) Widths.push_back(0);
        Widths[c] = std::max(Widths[c], Columns(Row[c]));
      }
    for (const auto &Row : Rows) {
      std::string Line;
      for (size_t c = 0; c < Row.size(); ++c) {
        Line += Row[c];
        // A cell of 3 columns in a column 5 wide gets 5 - 3 + 2 = 4 spaces. The unsigned
        // subtraction cannot wrap because the width is the maximum from the first pass. The last
        // cell gets no padding, so lines have no trailing blanks.
        if (c + 1 < Row.size()) Line += std::string(Widths[c] - Columns(Row[c]) + 2, ' ');
      }
      Out += Line + "\n";
    }
  }
  // Counts the bytes that do not continue a character (10xxxxxx in binary), so a two-byte letter
  // counts once.
  static size_t Columns(const std::string &Text) {
    size_t N = 0;
    for (const unsigned char c : Text)
      N += (c & 0xC0) != 0x80;
    return N;
  }
};

// A name's text, "" for an empty one so that its cell shows, or its hex digits.
std::string Text(const Json &Name) {
  if (Name["text"].is_null()) return Name["hex"].get<std::string>();
  // The JSON carries the name as it is; only the table output passes it through TerminalText.
  const std::string Text = TerminalText(Name["text"].get<std::string>());
  return Text.empty() ? "\"\"" : Text;
}
// Works for numbers only: get throws when the value is a string or null.
std::string Num(const Json &Value) {
  return std::to_string(Value.get<long>());
}
std::string Arrow(const Json &From, const Json &To) {
  return Num(From) + " -> " + Num(To);
}

// The arrow appears only when the game gets another number: number 5 with the zero flag and a game
// value of 0 reads "5, zero -> 0".
std::string CarText(const Json &Car) {
  std::string Line = Num(Car["number"]);
  if (Car["zero_flag"].get<bool>()) Line += ", zero";
  if (Car["top_bit_flag"].get<bool>()) Line += ", top bit";
  if (Car["game"] != Car["number"]) Line += " -> " + Num(Car["game"]);
  return Line;
}

// The document as tables.
std::string TextOf(const Json &Info) {
  std::string Out = TerminalText(Info["car_set"].get<std::string>()) + ": a version " +
                    Num(Info["form"]) + " car set; its trailer " +
                    (Info["trailer_valid"].get<bool>() ? "is valid" : "does NOT match") + "; " +
                    (Info["tyres"].get<bool>() ? "with" : "without") + " tyres, " +
                    (Info["game_settings"].get<bool>() ? "with" : "without") + " game settings.\n";
  char Zero[8];
  // %X needs an unsigned argument, hence the type asked of get. Two digits are the least, so 10
  // shows as 0A.
  std::snprintf(Zero, sizeof Zero, "%02X", Info["driver_zero"]["game"].get<unsigned>());
  Out += "Driver zero: " + Num(Info["driver_zero"]["value"]) + " (GP2.EXE gets " + Zero + ")\n\n";

  TextTable Teams;
  Teams.Rows.push_back({"Slot", "JAM", "Team", "Engine", "Car A", "Car B"});
  TextTable Values;
  Values.Rows.push_back(
      {"Slot", "RPower", "QPower", "Fail", "Nose cone", "Pit", "Cockpit", "With -F"});
  // One pass fills both tables, which keeps their rows in the same slot order; they are printed
  // one after the other further down.
  for (const Json &T : Info["teams"]) {
    Teams.Rows.push_back({Num(T["slot"]), T["jam"], Text(T["team_name"]), Text(T["engine_name"]),
                          CarText(T["cars"][0]), CarText(T["cars"][1])});
    std::string Colours, Fix;
    for (const Json &C : T["cockpit"]) {
      if (!Colours.empty()) Colours += ", ";
      Colours += Num(C["index"]) + " " + C["rgb"].get<std::string>();
      // The arrow stands only where the game gets another index even without the greens fix.
      if (C["game"] != C["index"]) Colours += " -> " + Num(C["game"]);
      // Compared with "game", not with the stored index, so the last column lists just what the
      // fix changes beyond a plain install. Index 7 with game 7 and fix 9 gives "7 -> 9" and its
      // colour; index 7 with 8 for both shows its arrow in the Cockpit column only.
      if (C["fix_greens"] != C["game"]) {
        if (!Fix.empty()) Fix += ", ";
        Fix += Arrow(C["index"], C["fix_greens"]) + " " + C["fix_greens_rgb"].get<std::string>();
      }
    }
    const Json &Cone = T["nose_cone"];
    Values.Rows.push_back(
        {Num(T["slot"]), Arrow(T["rpower"]["value"], T["rpower"]["game"]),
         Arrow(T["qpower"]["value"], T["qpower"]["game"]), Num(T["fail"]),
         Num(Cone["value"]) + " -> " + Num(Cone["game"][0]) + " " + Num(Cone["game"][1]),
         Arrow(T["pit_position"]["value"], T["pit_position"]["game"]), Colours,
         Fix.empty() ? "-" : Fix});
  }
  Out += "Teams (car numbers as the car set holds them -> as the game gets them)\n";
  Teams.Print(Out);
  Out += "\nTeam values (as the car set holds them -> as the game gets them)\n";
  Values.Print(Out);

  TextTable Drivers;
  Drivers.Rows.push_back({"Slot", "Team", "Name", "Car", "QGripA", "QGripB", "GRange"});
  // A driver whose team is null is shown by the number of the team slot, in brackets.
  for (const Json &D : Info["drivers"])
    Drivers.Rows.push_back(
        {Num(D["slot"]),
         D["team"].is_null() ? "(slot " + Num(D["team_slot"]) + ")" : D["team"].get<std::string>(),
         Text(D["name"]), Num(D["car_number"]), Num(D["qgrip_a"]), Num(D["qgrip_b"]),
         Num(D["grange"])});
  Out += "\nDrivers\n";
  Drivers.Print(Out);

  // The settings table comes last, so leaving here still gives everything above it.
  if (Info["settings"].is_null()) return Out + "\nGame settings: none\n";
  TextTable Settings;
  Settings.Rows.push_back({"Entry", "Name", "Meaning", "Value", "The install writes"});
  for (const Json &S : Info["settings"]) {
    std::string Writes = S["file"].get<std::string>() + ": " + S["writes"].get<std::string>();
    if (S["times"].get<int>() == 2) Writes += ", in both lap tables";
    Settings.Rows.push_back({Num(S["entry"]), S["key"], S["meaning"], Num(S["value"]), Writes});
  }
  Out += "\nGame settings\n";
  Settings.Print(Out);
  return Out;
}
} // namespace

InfoResult Info(const InfoRequest &Request, Reporter &Report) {
  InfoResult Result;
  LookCarSet Set;
  // On a refusal nothing is printed and Result.Info is left unfilled.
  if (const HostError Refusal = ReadLookCarSet(Request.CarSet, WarnOnDamage, 0, &Set, Report)) {
    SayStopped(Report, Result.Done, Refusal);
    return Result;
  }
  Result.Info = CarSetInfo(Set);
  // Result.Info is filled whichever form is printed. dump ends without a line break, so one is
  // added; TextOf ends its own lines.
  Report.Print(Request.Json ? Result.Info.dump(2) + "\n" : TextOf(Result.Info));
  return Result;
}
