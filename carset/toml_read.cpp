// toml_read.cpp - reading CARSET.TOML back, every fault in it found in one reading
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <toml++/toml.h>

#include "carset/names.h"
#include "carset/text.h"
#include "carset/toml.h"
#include "carset/toml_guard.h"
#include "host/bytes.h"

namespace {
std::string Lower(std::string_view Text) {
  std::string Out(Text);
  // The cast matters: std::tolower is undefined for a negative char other than EOF, and the key
  // may hold bytes above 127.
  for (char &C : Out)
    C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Out;
}

// Edits from A to B, a swap of two neighbours counting one.
size_t Distance(const std::string &A, const std::string &B) {
  // D[i][j] is the cost of turning the first i characters of A into the first j of B. Row 0 and
  // column 0 are pure insertions and deletions.
  std::vector<std::vector<size_t>> D(A.size() + 1, std::vector<size_t>(B.size() + 1));
  for (size_t i = 0; i <= A.size(); ++i)
    D[i][0] = i;
  for (size_t j = 0; j <= B.size(); ++j)
    D[0][j] = j;
  for (size_t i = 1; i <= A.size(); ++i)
    for (size_t j = 1; j <= B.size(); ++j) {
      // The three ways to arrive here are dropping a character of A, adding one of B, and
      // replacing one, which is free when the two are equal.
      D[i][j] = std::min(
          {D[i - 1][j] + 1, D[i][j - 1] + 1, D[i - 1][j - 1] + (A[i - 1] == B[j - 1] ? 0 : 1)});
      // A swap continues from the cell two back on both sides, hence the guard on i and j. "fial"
      // to "fail" costs 1 this way, where two replacements would cost 2.
      if (i > 1 && j > 1 && A[i - 1] == B[j - 2] && A[i - 2] == B[j - 1])
        D[i][j] = std::min(D[i][j], D[i - 2][j - 2] + 1);
    }
  return D[A.size()][B.size()];
}

// Four digits are the least, not the most: U+F00E9 prints five.
std::string Hex4(uint32_t Code) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "%04X", Code);
  return Text;
}

// The first byte of Text that is not valid UTF-8, with its line and column (in characters);
// 0 when there is none.
int FindNotUtf8(const std::string &Text, toml::source_position *At, uint8_t *Byte) {
  *At = {1, 1};
  for (size_t i = 0; i < Text.size();) {
    uint32_t Code = 0;
    const size_t Length = DecodeUtf8(Text, i, &Code);
    if (Length == 0) {
      *Byte = static_cast<uint8_t>(Text[i]);
      return 1;
    }
    // Columns count code points, not bytes, and start again at 1 after a line feed.
    if (Code == '\n') {
      ++At->line;
      At->column = 1;
    } else {
      ++At->column;
    }
    i += Length;
  }
  return 0;
}

// The character at At (a line and a column in characters) of Text, -1 past its end.
int64_t CharacterAt(const std::string &Text, toml::source_position At) {
  // Position is counted as in FindNotUtf8. At may come from a parse of the shielded text while
  // Text is the file itself: shielding swaps one character for one, so lines and columns agree.
  toml::source_position Here{1, 1};
  for (size_t i = 0; i < Text.size();) {
    uint32_t Code = 0;
    // A length of 0 is raised to 1 so that the loop moves on even over a byte that does not
    // decode.
    const size_t Length = std::max<size_t>(DecodeUtf8(Text, i, &Code), 1);
    if (Here.line == At.line && Here.column == At.column) return Code;
    if (Code == '\n') {
      ++Here.line;
      Here.column = 1;
    } else {
      ++Here.column;
    }
    i += Length;
  }
  return -1;
}

// The library's description of a syntax error, in words a modder can act on where it has none.
std::string SyntaxWhy(const toml::parse_error &E, const std::string &Text) {
  const std::string Description(E.description());
  // A search with rfind from position 0 can match only at the start, so these are tests of how the
  // description begins.
  if (Description.rfind("Error while parsing string", 0) == 0 ||
      Description.rfind("Error while parsing literal string", 0) == 0) {
    const int64_t At = CharacterAt(Text, E.source().begin);
    // An error that sits on a line end or past the last character means that the string ran out
    // before its quote came.
    if (At < 0 || At == '\n' || At == '\r' || Description.find("end-of-file") != std::string::npos)
      return "the string is not closed: its closing quote is missing before the end of the " +
             std::string(At < 0 ? "file" : "line");
  }
  return Description;
}

// State shared by the checks of one parsed file. Each fault goes through Fail into Errors and the
// reading carries on, so that one pass names as many as it can; good values are written straight
// into the caller's CarSetValues as they are met. The outcome therefore rests on Errors being
// empty at the end, and some results of the methods are dropped on purpose. Text and Twin serve
// only names that need the second parse.
struct TomlReader {
  std::string Path;
  std::vector<std::string> *Errors;
  // The file, and the same file parsed with its stand-ins in the other plane when a name needs
  // it.
  const std::string *Text = nullptr;
  // Kept as a member because TwinTable hands out a pointer into it.
  std::optional<toml::parse_result> Twin;

  // The second parse is made at the first call and reused after that; null when it failed.
  const toml::table *TwinTable() {
    if (!Twin) Twin.emplace(toml::parse(TomlShielded(*Text, 1), Path));
    return *Twin ? &Twin->table() : nullptr;
  }

  // Always returns 0, so a check can report and leave in one statement, or clear its running
  // result with it.
  int Fail(const toml::source_region &At, const std::string &Field, const std::string &Why) {
    Errors->push_back(Path + ":" + std::to_string(At.begin.line) + ":" +
                      std::to_string(At.begin.column) + ": " + Field + ": " + Why);
    return 0;
  }

  // Every key of Table is one of Known; each one that is not is named, with the known key it
  // was probably meant to be.
  int KnownKeys(const toml::table &Table, const std::string &Prefix,
                const std::vector<std::string> &Known) {
    // The loop goes on after an unknown key so that each one gets its own message.
    int All = 1;
    for (auto &&[Key, Node] : Table) {
      const std::string Name(Key.str());
      if (std::find(Known.begin(), Known.end(), Name) != Known.end()) continue;
      const std::string Near = NearestKey(Name, Known);
      All = Fail(Key.source(), Prefix + Name,
                 "unknown key" + (Near.empty() ? "" : "; did you mean " + Near + "?"));
    }
    return All;
  }

  int Integer(const toml::node &Node, const std::string &Field, int64_t Low, int64_t High,
              int64_t *Value) {
    // There is no conversion: a float such as 1.0 or a boolean is refused. Value is stored before
    // the range check, so after a 0 it may hold a number out of range and must not be used.
    const toml::value<int64_t> *Number = Node.as_integer();
    if (!Number) return Fail(Node.source(), Field, "must be an integer");
    *Value = Number->get();
    if (*Value < Low || *Value > High)
      return Fail(Node.source(), Field,
                  std::to_string(*Value) + " is out of range " + std::to_string(Low) + " to " +
                      std::to_string(High));
    return 1;
  }

  // The code points of a string value, each stand-in moved back; 0 after naming a character
  // of the stand-ins' own range that the file holds.
  int CodePoints(const toml::node &Node, const std::string &Field, const std::string &Utf8,
                 std::vector<uint32_t> *Codes) {
    // The reader hands on valid UTF-8 only.
    std::vector<uint32_t> Parsed;
    for (size_t i = 0; i < Utf8.size();) {
      uint32_t Code = 0;
      i += std::max<size_t>(DecodeUtf8(Utf8, i, &Code), 1);
      Parsed.push_back(Code);
    }
    std::vector<uint32_t> Twins = Parsed;
    if (std::any_of(Parsed.begin(), Parsed.end(), TomlMayBeStandIn)) {
      const toml::table *OtherTable = TwinTable();
      // Field is more than a label for messages: it is the path, such as Teams[3].TeamName, by
      // which the same node is found in the twin. Its spelling must stay one that at_path can
      // follow.
      const toml::node *Other = OtherTable ? OtherTable->at_path(Field).node() : nullptr;
      Twins.clear();
      if (Other && Other->is_string()) {
        const std::string &Text = Other->as_string()->get();
        for (size_t i = 0; i < Text.size();) {
          uint32_t Code = 0;
          i += std::max<size_t>(DecodeUtf8(Text, i, &Code), 1);
          Twins.push_back(Code);
        }
      }
      if (Twins.size() != Parsed.size()) Twins.assign(Parsed.size(), 0);
    }
    for (size_t k = 0; k < Parsed.size(); ++k) {
      // For U+00E9 the first parse holds U+F00E9 and the twin U+1000E9, which gives back 0xE9. If
      // the file itself holds U+F00E9, both parses show that same code and the result is -1.
      const int64_t Code = TomlUnshielded(Parsed[k], Twins[k]);
      if (Code < 0)
        return Fail(Node.source(), Field,
                    "character U+" + Hex4(Parsed[k]) + " is not a letter of code page 437");
      Codes->push_back(static_cast<uint32_t>(Code));
    }
    return 1;
  }

  // A name record: text in code page 437, NULs after it, or { Hex = "..." } with every byte.
  int Name(const toml::node &Node, const std::string &Field, uint8_t *Record, size_t Size) {
    if (const toml::table *Hex = Node.as_table()) {
      // A misspelt key is reported here, and returning at once avoids a second message about the
      // missing Hex.
      if (!KnownKeys(*Hex, Field + ".", {"Hex"})) return 0;
      const toml::node *Digits = Hex->get("Hex");
      if (!Digits || !Digits->is_string())
        return Fail(Node.source(), Field, "a table of a name holds Hex, a string");
      return HexBytes(*Digits, Field + ".Hex", Record, Size);
    }
    const toml::value<std::string> *Text = Node.as_string();
    if (!Text) return Fail(Node.source(), Field, "must be a string or { Hex = \"...\" }");
    std::vector<uint32_t> Codes;
    if (!CodePoints(Node, Field, Text->get(), &Codes)) return 0;
    std::vector<uint8_t> Bytes;
    // Cp437FromUnicode knows no control codes, so a NUL written as an escape cannot end up inside
    // a name and cut it short.
    for (const uint32_t Code : Codes) {
      const int Byte = Cp437FromUnicode(Code);
      if (Byte < 0)
        return Fail(Node.source(), Field,
                    "character U+" + Hex4(Code) + " is not a letter of code page 437");
      Bytes.push_back(static_cast<uint8_t>(Byte));
    }
    // Record still holds what it had before, the source's bytes if there is a source, and is
    // compared with the new name below. In a record of 13 bytes, 12 characters fit with their NUL;
    // 13 pass only if they equal the bytes already there. Padded is never shorter than the name,
    // and the size is tested before the comparison, so a longer name is not compared past the end
    // of Record.
    std::vector<uint8_t> Padded = Bytes;
    Padded.resize(std::max(Size, Bytes.size()), 0);
    // A record that fills its place without a NUL is taken only as it already was.
    if (Bytes.size() >= Size &&
        !(Bytes.size() == Size && std::equal(Padded.begin(), Padded.end(), Record)))
      return Fail(Node.source(), Field,
                  std::to_string(Bytes.size()) + " characters, at most " +
                      std::to_string(Size - 1) + " (the record is " + std::to_string(Size) +
                      " bytes with its NUL)");
    // The copy comes after every check, so a refused name leaves the record as it was.
    std::copy(Padded.begin(), Padded.begin() + static_cast<ptrdiff_t>(Size), Record);
    return 1;
  }

  // Node must be a string, which Name has made sure of. No padding is done: the digits must give
  // exactly Size bytes.
  int HexBytes(const toml::node &Node, const std::string &Field, uint8_t *Record, size_t Size) {
    const std::string &Text = Node.as_string()->get();
    std::vector<uint8_t> Bytes;
    for (size_t i = 0; i < Text.size();) {
      if (Text[i] == ' ') {
        ++i;
        continue;
      }
      // A pair must end at a space or at the end of the text, so "576" is refused, while extra
      // spaces between pairs or at either end do no harm. The length test comes first so that a
      // lone last digit is not read past.
      if (i + 1 >= Text.size() || !std::isxdigit(static_cast<unsigned char>(Text[i])) ||
          !std::isxdigit(static_cast<unsigned char>(Text[i + 1])) ||
          (i + 2 < Text.size() && Text[i + 2] != ' '))
        return Fail(Node.source(), Field, "bytes are two hex digits each, a space between them");
      Bytes.push_back(static_cast<uint8_t>(std::stoi(Text.substr(i, 2), nullptr, 16)));
      i += 2;
    }
    if (Bytes.size() != Size)
      return Fail(Node.source(), Field,
                  std::to_string(Bytes.size()) + " bytes, the record has " + std::to_string(Size));
    std::copy(Bytes.begin(), Bytes.end(), Record);
    return 1;
  }

  int Indexes(const toml::node &Node, const std::string &Field, uint8_t *Entry, size_t Size) {
    const toml::array *Array = Node.as_array();
    // The count must match exactly, 3 for Cockpit and 16 for PitCrew; the length is settled here,
    // so the loop can fetch each element without asking.
    if (!Array || Array->size() != Size)
      return Fail(Node.source(), Field,
                  "must be an array of " + std::to_string(Size) + " integers");
    int All = 1;
    // A bad element does not stop the loop: the others are still checked and stored, and each bad
    // one is named by its index.
    for (size_t k = 0; k < Size; ++k) {
      int64_t Value = 0;
      if (!Integer(*Array->get(k), Field + "[" + std::to_string(k) + "]", 0, 255, &Value))
        All = 0;
      else
        Entry[k] = static_cast<uint8_t>(Value);
    }
    return All;
  }

  int Field(const toml::node &Node, const TomlField &F, const std::string &Name, uint8_t *Entry) {
    // The section table gives the width, so a number's range follows from it: two bytes allow
    // 65535, one byte 255.
    const size_t Size = static_cast<size_t>(DataSections[F.Section].EntrySize);
    switch (F.Kind) {
    case TomlName:
      // The parameter Name hides the method of that name, hence the explicit this.
      return this->Name(Node, Name, Entry, Size);
    case TomlNumber: {
      int64_t Value = 0;
      if (!Integer(Node, Name, 0, Size == 2 ? 65535 : 255, &Value)) return 0;
      if (Size == 2)
        PutU16(Entry, static_cast<uint16_t>(Value));
      else
        Entry[0] = static_cast<uint8_t>(Value);
      return 1;
    }
    case TomlIndexes:
      return Indexes(Node, Name, Entry, Size);
    }
    return 0;
  }

  // [[Teams]] or [[Drivers]]: the tables in slot order, each field over the value it had.
  template <size_t N>
  int Slots(const toml::table &Top, const char *Name, const TomlField (&Fields)[N], int Entries,
            int Whole, std::vector<std::string> Known, CarSetValues *Values) {
    const toml::node *Node = Top.get(Name);
    if (!Node) {
      // Whole is set when there is a source, whose values then stand for every slot left out.
      if (Whole) return 1;
      return Fail(Top.source(), Name, "missing; without SOURCE.GP2 every slot is needed");
    }
    const toml::array *Array = Node->as_array();
    if (!Array || !Array->is_array_of_tables())
      return Fail(Node->source(), Name, std::string("must be tables [[") + Name + "]]");
    int All = 1;
    // With a source fewer tables are allowed; they fill the first slots and the later ones keep
    // their values. Without one the count must be exact.
    if (Array->size() > static_cast<size_t>(Entries) ||
        (!Whole && Array->size() != static_cast<size_t>(Entries)))
      All = Fail(Node->source(), Name,
                 std::to_string(Array->size()) + " tables, " + std::to_string(Entries) +
                     (Whole ? " at most" : " needed without SOURCE.GP2"));
    // Known came by value, so it can grow here by the keys of this kind of table.
    Known.insert(Known.begin(), "Slot");
    for (const TomlField &F : Fields)
      Known.push_back(F.Key);
    // Tables beyond the last slot have been reported and are not read, which keeps the entry
    // addresses below inside their section.
    const size_t Tables = std::min(Array->size(), static_cast<size_t>(Entries));
    for (size_t i = 0; i < Tables; ++i) {
      const toml::table &Table = *Array->get(i)->as_table();
      const std::string Prefix = std::string(Name) + "[" + std::to_string(i) + "].";
      if (!KnownKeys(Table, Prefix, Known)) All = 0;
      // Slot may be left out. The place of the table in the file decides where its values go, and
      // a Slot that disagrees is an error, not a move.
      if (const toml::node *Slot = Table.get("Slot")) {
        int64_t Value = 0;
        if (!Integer(*Slot, Prefix + "Slot", 0, Entries - 1, &Value))
          All = 0;
        else if (Value != static_cast<int64_t>(i))
          All = Fail(Slot->source(), Prefix + "Slot",
                     std::to_string(Value) + " in the table of slot " + std::to_string(i) +
                         " (the tables go in slot order)");
      }
      // The text of Jam is not stored or compared; only its type is checked.
      if (const toml::node *Jam = Table.get("Jam"); Jam && !Jam->is_string())
        All = Fail(Jam->source(), Prefix + "Jam", "must be a string");
      for (const TomlField &F : Fields) {
        // Section start plus entry size times slot: QPower of team 2 lies at 560 + 2 x 2 = 564,
        // the name of driver 5 at 1180 + 24 x 5 = 1300.
        uint8_t *Entry = Values->Sections.data() + DataSections[F.Section].Relative +
                         DataSections[F.Section].EntrySize * static_cast<int32_t>(i);
        const toml::node *Value = Table.get(F.Key);
        // A missing field leaves its bytes alone, which is how the source's value survives.
        if (!Value) {
          if (!Whole)
            All = Fail(Table.source(), Prefix + F.Key, "missing, and there is no SOURCE.GP2");
          continue;
        }
        if (!Field(*Value, F, Prefix + F.Key, Entry)) All = 0;
      }
    }
    return All;
  }

  // A flag of [CarSet]: its yes or no must be Has.
  int Flag(const toml::table &CarSet, const char *Key, int Has, const std::string &Why) {
    const toml::node *Node = CarSet.get(Key);
    int64_t Value = 0;
    // A flag left out is no fault, as it only checks what is already settled.
    if (!Node) return 1;
    if (!Integer(*Node, std::string("CarSet.") + Key, 0, 255, &Value)) return 0;
    // Only zero against non-zero is compared, so a 1 in the file agrees with any other non-zero
    // flag byte.
    if ((Value != 0) != (Has != 0))
      return Fail(Node->source(), std::string("CarSet.") + Key,
                  std::to_string(Value) + ", but " + Why);
    return 1;
  }

  void Settings(const toml::node *SettingsNode, const CarSet *Source, CarSetValues *Values) {
    const toml::table *Settings = SettingsNode->as_table();
    if (!Settings) {
      Fail(SettingsNode->source(), "Settings", "must be a table [Settings]");
      return;
    }
    // A source without the block has no room for settings, so the table is refused whole and its
    // entries are not looked at.
    if (Source && !Source->Directory.HasGameSettings) {
      Fail(SettingsNode->source(), "Settings",
           "SOURCE.GP2 has no game settings block, and the car set keeps its form");
      return;
    }
    std::vector<std::string> Keys;
    for (int n = 0; n < GameSettingCount; ++n)
      Keys.push_back(GameSettingKey(n));
    // The result can be dropped, since each unknown key is already in Errors.
    KnownKeys(*Settings, "Settings.", Keys);
    for (int n = 0; n < GameSettingCount; ++n) {
      const std::string Field = "Settings." + Keys[static_cast<size_t>(n)];
      const toml::node *Node = Settings->get(Keys[static_cast<size_t>(n)]);
      int64_t Value = 0;
      if (!Node) {
        if (!Source) Fail(Settings->source(), Field, "missing, and there is no SOURCE.GP2");
      } else if (Integer(*Node, Field, -32768, 32767, &Value)) {
        // Entry n takes two bytes from 2 x n on. Passing through int16_t keeps the sign pattern:
        // -1 is stored as 0xFFFF.
        PutU16(Values->Settings.data() + 2 * n, static_cast<uint16_t>(static_cast<int16_t>(Value)));
      }
    }
    // Without a source the table itself is what gives the car set its settings block; with one,
    // ReadCarSetToml has already set the flag.
    if (!Source) Values->HasGameSettings = 1;
  }

  void Head(const toml::table &Top, const CarSet *Source, const CarSetValues *SourceValues,
            int TyrePictures, CarSetValues *Values) {
    const toml::node *CarSetNode = Top.get("CarSet");
    // Stands in for a missing [CarSet], so the checks below run on an empty table. It must live as
    // long as the reference CarSet that may be bound to it.
    const toml::table Empty;
    if (CarSetNode && !CarSetNode->is_table()) {
      Fail(CarSetNode->source(), "CarSet", "must be a table [CarSet]");
      return;
    }
    const toml::table &CarSet = CarSetNode ? *CarSetNode->as_table() : Empty;
    KnownKeys(CarSet, "CarSet.", {"Form", "DriverZero", "HasTyres", "HasGameSettings"});
    // Needed here only to know whether the table is there; its contents are read later by
    // Settings.
    const toml::node *SettingsNode = Top.get("Settings");
    if (const toml::node *Form = CarSet.get("Form")) {
      int64_t Value = 0;
      // The empty branch is deliberate: Integer has already reported the fault. The range lets 130
      // through, and the next test refuses it.
      if (!Integer(*Form, "CarSet.Form", 120, 160, &Value)) {
      } else if (Value != 120 && Value != 160) {
        Fail(Form->source(), "CarSet.Form", "120 or 160");
      } else if (Source && Value != Source->Form) {
        Fail(Form->source(), "CarSet.Form",
             std::to_string(Value) + ", but SOURCE.GP2 is of version " +
                 std::to_string(Source->Form) + " and the car set keeps its form");
      } else if (!Source && Value != 160) {
        Fail(Form->source(), "CarSet.Form",
             "120, but without SOURCE.GP2 velmora writes a version 160 car set (make it 160)");
      }
    }
    // With a source the flags must match its directory; without one they must match what the
    // folder and the file actually hold.
    if (Source) {
      Flag(CarSet, "HasTyres", Source->Directory.HasTyres,
           "the car set keeps the tyres of SOURCE.GP2 or their absence");
      Flag(CarSet, "HasGameSettings", Source->Directory.HasGameSettings,
           "the car set keeps the settings of SOURCE.GP2 or their absence");
    } else {
      Flag(CarSet, "HasTyres", TyrePictures,
           TyrePictures ? "the four tyre pictures are in the folder"
                        : "the folder does not hold the four tyre pictures");
      Flag(CarSet, "HasGameSettings", SettingsNode != nullptr,
           SettingsNode ? "the file has a [Settings] table" : "the file has no [Settings] table");
    }
    // DriverZero is the only key of [CarSet] that changes Values; the others are compared and
    // dropped.
    if (const toml::node *Zero = CarSet.get("DriverZero")) {
      int64_t Value = 0;
      if (Integer(*Zero, "CarSet.DriverZero", 0, 255, &Value))
        Values->DriverZero = static_cast<uint8_t>(Value);
    } else if (!SourceValues) {
      // The empty substitute table has no place in the file, so the top table's position is given
      // when [CarSet] is missing.
      Fail(CarSetNode ? CarSet.source() : Top.source(), "CarSet.DriverZero",
           "missing, and there is no SOURCE.GP2");
    }
  }
};
} // namespace

// Each edit costs 3 and a difference in the exact spelling 1 more, so "rpower" is 1 from "RPower"
// but 4 from "QPower". On a tie the earlier key of Known stays.
std::string NearestKey(std::string_view Key, const std::vector<std::string> &Known) {
  std::string Best;
  size_t BestCost = 0;
  for (const std::string &Candidate : Known) {
    // A difference of case alone counts a third of a slip.
    const size_t Cost = 3 * Distance(Lower(Key), Lower(Candidate)) +
                        (Distance(std::string(Key), Candidate) > 0 ? 1 : 0);
    if (Best.empty() || Cost < BestCost) {
      Best = Candidate;
      BestCost = Cost;
    }
  }
  // One edit is allowed for every three characters of the shorter key, and at least one. "Fial"
  // against "Fail" costs 3 + 1 = 4, just within 3 x 1 + 1; with six letters two edits pass, up to
  // a cost of 7.
  const size_t Allowed = std::max<size_t>(1, std::min<size_t>(Key.size(), Best.size()) / 3);
  return !Best.empty() && BestCost <= 3 * Allowed + 1 ? Best : "";
}

// The steps build on each other: the encoding is checked, the shielded text parsed, Values filled
// with what missing keys shall keep, and only then are the tables read over it. Bad encoding or a
// syntax error returns early with a single message and Values untouched. Later faults are
// gathered, so after a 0 Values may be partly overwritten and must not be used.
int ReadCarSetToml(const std::string &Path, const std::string &Text, const CarSet *Source,
                   const CarSetValues *SourceValues, int TyrePictures, CarSetValues *Values,
                   std::vector<std::string> *Errors) {
  Errors->clear();
  TomlReader R{Path, Errors, &Text, {}};
  toml::source_position At;
  uint8_t Byte = 0;
  // This goes before the parse because the methods that decode strings and find positions
  // afterwards count on valid UTF-8.
  if (FindNotUtf8(Text, &At, &Byte)) {
    char Shown[8];
    std::snprintf(Shown, sizeof Shown, "0x%02X", Byte);
    return R.Fail({At, At, nullptr}, "text",
                  std::string("byte ") + Shown +
                      " is not UTF-8 (the file is in another encoding): save CARSET.TOML as UTF-8");
  }
  // The shielded text is parsed, never the raw one; strings that matter as names are turned back
  // in CodePoints.
  toml::parse_result Parsed = toml::parse(TomlShielded(Text), Path);
  if (!Parsed) {
    const toml::parse_error &E = Parsed.error();
    return R.Fail(E.source(), "syntax", SyntaxWhy(E, Text));
  }
  const toml::table &Top = Parsed.table();
  *Values = CarSetValues{};
  // The source's data must be in place before any table is read, since a missing key simply writes
  // nothing.
  if (SourceValues) *Values = *SourceValues;
  // Comes after the copy so that the directory of the source has the last word on the flag.
  if (Source) Values->HasGameSettings = Source->Directory.HasGameSettings;
  const int Whole = Source != nullptr;
  R.KnownKeys(Top, "", {"CarSet", "Teams", "Drivers", "Settings"});
  R.Head(Top, Source, SourceValues, TyrePictures, Values);
  // Jam is passed as an extra known key for teams alone; in a driver's table it is reported as
  // unknown.
  R.Slots(Top, "Teams", TeamFields, DataSections[TeamRecordA].Entries, Whole, {"Jam"}, Values);
  R.Slots(Top, "Drivers", DriverFields, DataSections[Drivers].Entries, Whole, {}, Values);
  // Without the table a source's settings stay as copied.
  if (const toml::node *SettingsNode = Top.get("Settings"))
    R.Settings(SettingsNode, Source, Values);
  // Results of the calls above are not collected, as each fault has left its message in Errors.
  return Errors->empty();
}
