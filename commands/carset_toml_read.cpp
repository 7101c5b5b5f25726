// carset_toml_read.cpp - reading CARSET.TOML back for --pack
#include <algorithm>
#include <cctype>
#include <cstring>
#include <toml++/toml.h>

#include "carset/names.h"
#include "commands/carset_toml.h"
#include "commands/look.h"
#include "commands/toml_guard.h"
#include "host/bytes.h"

namespace {
// Each method gives 1, or 0 once Fail has put the one message into *Error, so a caller only hands
// the 0 upward and the first fault is the one reported. Error is borrowed and has to outlive the
// reader.
struct TomlReader {
  std::string Path;
  std::string *Error;

  // Gives 0 so that a check can report and leave in one statement. The message reads path, line,
  // column, field, reason, for instance CARSET.TOML:12:8: CarSet.Form: 120 or 160.
  int Fail(const toml::source_region &At, const std::string &Field, const std::string &Why) {
    *Error = Path + ":" + std::to_string(At.begin.line) + ":" + std::to_string(At.begin.column) +
             ": " + Field + ": " + Why;
    return 0;
  }

  // Every key of Table is one of Known.
  int KnownKeys(const toml::table &Table, const std::string &Prefix,
                const std::vector<std::string> &Known) {
    // Keys compare with their case, so a misspelt key is refused instead of being passed over.
    // toml++ keeps a table sorted by key, so of two unknown keys the first in that order is
    // reported, not the first in the file.
    for (auto &&[Key, Node] : Table)
      if (std::find(Known.begin(), Known.end(), std::string(Key.str())) == Known.end())
        return Fail(Key.source(), Prefix + std::string(Key.str()), "unknown key");
    return 1;
  }

  // Both bounds are allowed values. *Value is stored before the range is checked, so it holds the
  // refused number after a 0 and is only good after a 1. A float such as 1.0 is no integer node
  // and is refused.
  int Integer(const toml::node &Node, const std::string &Field, int64_t Low, int64_t High,
              int64_t *Value) {
    const toml::value<int64_t> *Number = Node.as_integer();
    if (!Number) return Fail(Node.source(), Field, "must be an integer");
    *Value = Number->get();
    if (*Value < Low || *Value > High)
      return Fail(Node.source(), Field,
                  std::to_string(*Value) + " is out of range " + std::to_string(Low) + " to " +
                      std::to_string(High));
    return 1;
  }

  // A name record: text in code page 437, NULs after it, or { Hex = "..." } with every byte.
  int Name(const toml::node &Node, const std::string &Field, uint8_t *Record, size_t Size) {
    // The table form sets every byte of the record, also those that the text form below has no
    // letter for.
    if (const toml::table *Hex = Node.as_table()) {
      if (!KnownKeys(*Hex, Field + ".", {"Hex"})) return 0;
      const toml::node *Digits = Hex->get("Hex");
      if (!Digits || !Digits->is_string())
        return Fail(Node.source(), Field, "a table of a name holds Hex, a string");
      return HexBytes(*Digits, Field + ".Hex", Record, Size);
    }
    const toml::value<std::string> *Text = Node.as_string();
    if (!Text) return Fail(Node.source(), Field, "must be a string or { Hex = \"...\" }");
    std::vector<uint8_t> Bytes;
    const std::string &Utf8 = Text->get();
    for (size_t i = 0; i < Utf8.size();) {
      // One UTF-8 character is put together by hand, its lead byte giving the length. For C3 A9
      // the length is 2, C3 keeps its low five bits (3), and 3 shifted by 6 with 29 hex added
      // makes U+00E9.
      uint32_t Code = static_cast<uint8_t>(Utf8[i]);
      // The TOML reader hands on valid UTF-8 only.
      const size_t Length = Code < 0x80 ? 1 : Code < 0xE0 ? 2 : Code < 0xF0 ? 3 : 4;
      // Strips the length bits from the lead byte: the mask is 1F for two bytes, 0F for three and
      // 07 for four.
      if (Length > 1) Code &= 0x3F >> (Length - 1);
      for (size_t k = 1; k < Length && i + k < Utf8.size(); ++k)
        Code = Code << 6 | (static_cast<uint8_t>(Utf8[i + k]) & 0x3F);
      i += Length;
      // ReadCarSetToml parses the text after TomlShielded has gone over it, so a character has to
      // be turned back here before it is matched to a byte.
      Code = TomlUnshielded(Code);
      // Printable ASCII stands for itself; -1 means no byte yet and sends the character to the
      // table below.
      int Byte = Code >= 32 && Code <= 126 ? static_cast<int>(Code) : -1;
      // The search ends at byte 254, so text can never give byte 255, 127 or one below 32. A
      // record with such a byte needs the Hex form.
      for (int b = 128; b < 255 && Byte < 0; ++b)
        if (Cp437High[static_cast<size_t>(b - 128)] == Code) Byte = b;
      if (Byte < 0)
        return Fail(Node.source(), Field,
                    "character U+" + Hex4(Code) + " is not a letter of code page 437");
      Bytes.push_back(static_cast<uint8_t>(Byte));
    }
    // Padded is at least Size long, so the compare and the copy below may read Size bytes even for
    // short text: three letters in a record of five become the letters and two NULs. Longer text
    // keeps its length and is refused before the copy.
    std::vector<uint8_t> Padded = Bytes;
    Padded.resize(std::max(Size, Bytes.size()), 0);
    // A record that fills its place without a NUL is taken only as it already was.
    if (Bytes.size() >= Size &&
        !(Bytes.size() == Size && std::equal(Padded.begin(), Padded.end(), Record)))
      return Fail(Node.source(), Field,
                  std::to_string(Bytes.size()) + " characters, at most " +
                      std::to_string(Size - 1) + " (the record is " + std::to_string(Size) +
                      " bytes with its NUL)");
    // The whole record is replaced, so nothing of a longer old name stays behind a shorter new
    // one.
    std::copy(Padded.begin(), Padded.begin() + static_cast<ptrdiff_t>(Size), Record);
    return 1;
  }

  // Four digits are the least, not the most: U+00E9 gives 00E9 and U+1F600 gives 1F600. The buffer
  // has room for the eight digits of a full 32-bit value.
  static std::string Hex4(uint32_t Code) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "%04X", Code);
    return Text;
  }

  // Node must already be known to be a string, as Name checks before it calls. The bytes are
  // gathered first and copied last, so Record is untouched after a 0.
  int HexBytes(const toml::node &Node, const std::string &Field, uint8_t *Record, size_t Size) {
    const std::string &Text = Node.as_string()->get();
    std::vector<uint8_t> Bytes;
    for (size_t i = 0; i < Text.size();) {
      // Spaces are skipped wherever a pair could begin, so leading, trailing and doubled ones do
      // no harm; a tab or a line break is refused.
      if (Text[i] == ' ') {
        ++i;
        continue;
      }
      // Refuses a lone digit (41 4), a character that is no hex digit, and pairs run together
      // (4142). The casts matter because isxdigit is undefined for a negative char.
      if (i + 1 >= Text.size() || !std::isxdigit(static_cast<unsigned char>(Text[i])) ||
          !std::isxdigit(static_cast<unsigned char>(Text[i + 1])) ||
          (i + 2 < Text.size() && Text[i + 2] != ' '))
        return Fail(Node.source(), Field, "bytes are two hex digits each, a space between them");
      Bytes.push_back(static_cast<uint8_t>(std::stoi(Text.substr(i, 2), nullptr, 16)));
      i += 2;
    }
    // The count must match exactly: unlike text, hex digits are not filled up with NULs.
    if (Bytes.size() != Size)
      return Fail(Node.source(), Field,
                  std::to_string(Bytes.size()) + " bytes, the record has " + std::to_string(Size));
    std::copy(Bytes.begin(), Bytes.end(), Record);
    return 1;
  }

  // One byte per element, stored as it is read. A fault in element 2 leaves the first two already
  // changed, so the values are of use only when the whole read gives 1.
  int Indexes(const toml::node &Node, const std::string &Field, uint8_t *Entry, size_t Size) {
    const toml::array *Array = Node.as_array();
    if (!Array || Array->size() != Size)
      return Fail(Node.source(), Field,
                  "must be an array of " + std::to_string(Size) + " integers");
    for (size_t k = 0; k < Size; ++k) {
      int64_t Value = 0;
      if (!Integer(*Array->get(k), Field + "[" + std::to_string(k) + "]", 0, 255, &Value)) return 0;
      Entry[k] = static_cast<uint8_t>(Value);
    }
    return 1;
  }

  // The entry size of the section picks the range of a number: two bytes take 0 to 65535,
  // otherwise one byte takes 0 to 255.
  int Field(const toml::node &Node, const TomlField &F, const std::string &Name, uint8_t *Entry) {
    const size_t Size = static_cast<size_t>(DataSections[F.Section].EntrySize);
    switch (F.Kind) {
    case TomlName:
      // The parameter Name hides the method of that name, hence this->.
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
      // Whole means that Values already holds the data of SOURCE.GP2, so an absent list leaves all
      // its slots as they were.
      if (Whole) return 1;
      return Fail(Top.source(), Name, "missing; without SOURCE.GP2 every slot is needed");
    }
    const toml::array *Array = Node->as_array();
    if (!Array || !Array->is_array_of_tables())
      return Fail(Node->source(), Name, std::string("must be tables [[") + Name + "]]");
    // With SOURCE.GP2 a shorter list is fine: three tables touch slots 0 to 2 and the later slots
    // keep their values. Without it the count must be exact.
    if (Array->size() > static_cast<size_t>(Entries) ||
        (!Whole && Array->size() != static_cast<size_t>(Entries)))
      return Fail(Node->source(), Name,
                  std::to_string(Array->size()) + " tables, " + std::to_string(Entries) +
                      (Whole ? " at most" : " needed without SOURCE.GP2"));
    Known.insert(Known.begin(), "Slot");
    for (const TomlField &F : Fields)
      Known.push_back(F.Key);
    for (size_t i = 0; i < Array->size(); ++i) {
      const toml::table &Table = *Array->get(i)->as_table();
      const std::string Prefix = std::string(Name) + "[" + std::to_string(i) + "].";
      if (!KnownKeys(Table, Prefix, Known)) return 0;
      // Slot is optional and only checked; the position of the table decides where its fields go.
      // To change slot 5 alone, five tables must stand before it, which may be empty when there is
      // a SOURCE.GP2.
      if (const toml::node *Slot = Table.get("Slot")) {
        int64_t Value = 0;
        if (!Integer(*Slot, Prefix + "Slot", 0, Entries - 1, &Value)) return 0;
        if (Value != static_cast<int64_t>(i))
          return Fail(Slot->source(), Prefix + "Slot",
                      std::to_string(Value) + " in the table of slot " + std::to_string(i) +
                          " (the tables go in slot order)");
      }
      // Only the type of Jam is looked at; its text is neither compared nor stored.
      if (const toml::node *Jam = Table.get("Jam"); Jam && !Jam->is_string())
        return Fail(Jam->source(), Prefix + "Jam", "must be a string");
      for (const TomlField &F : Fields) {
        // Entries of a section lie back to back: with two-byte entries, slot 3 starts 6 bytes
        // after the section's Relative.
        uint8_t *Entry = Values->Sections.data() + DataSections[F.Section].Relative +
                         DataSections[F.Section].EntrySize * static_cast<int32_t>(i);
        const toml::node *Value = Table.get(F.Key);
        if (!Value) {
          if (Whole) continue;
          return Fail(Table.source(), Prefix + F.Key, "missing, and there is no SOURCE.GP2");
        }
        if (!Field(*Value, F, Prefix + F.Key, Entry)) return 0;
      }
    }
    return 1;
  }

  // A flag of [CarSet]: its yes or no must be Has.
  int Flag(const toml::table &CarSet, const char *Key, int Has, const std::string &Why) {
    // A flag changes nothing, it only has to agree with what is there, and leaving it out is fine.
    // Both sides are compared as yes or no, so 2 agrees with a Has of 1.
    const toml::node *Node = CarSet.get(Key);
    int64_t Value = 0;
    if (!Node) return 1;
    if (!Integer(*Node, std::string("CarSet.") + Key, 0, 255, &Value)) return 0;
    if ((Value != 0) != (Has != 0))
      return Fail(Node->source(), std::string("CarSet.") + Key,
                  std::to_string(Value) + ", but " + Why);
    return 1;
  }
};
} // namespace

// After a syntax error *Values is as it was; after a later fault it may be partly filled. Form is
// checked but has no place in Values.
int ReadCarSetToml(const std::string &Path, const std::string &Text, const LookCarSet *Source,
                   int TyrePictures, CarSetValues *Values, std::string *Error) {
  TomlReader R{Path, Error};
  toml::parse_result Parsed = toml::parse(TomlShielded(Text), Path);
  // Testing the result like this needs toml++ built without exceptions, where a parse failure is
  // returned and not thrown.
  if (!Parsed) {
    const toml::parse_error &E = Parsed.error();
    return R.Fail(E.source(), "syntax", std::string(E.description()));
  }
  const toml::table &Top = Parsed.table();
  *Values = CarSetValues{};
  // This has to come before any field is read: fields left out keep these values, and Name
  // compares a text that fills its record with the bytes already there.
  if (Source) {
    Values->DriverZero = Source->DriverZero;
    Values->Sections = Source->Sections;
    Values->HasGameSettings = Source->Directory.HasGameSettings;
    Values->Settings = Source->Settings;
  }
  const int Whole = Source != nullptr;
  if (!R.KnownKeys(Top, "", {"CarSet", "Teams", "Drivers", "Settings"})) return 0;

  const toml::node *CarSetNode = Top.get("CarSet");
  // Stands in for a missing [CarSet], so the lookups below find no key and need no null test. It
  // is a named object because CarSet refers to it until the end.
  const toml::table Empty;
  if (CarSetNode && !CarSetNode->is_table())
    return R.Fail(CarSetNode->source(), "CarSet", "must be a table [CarSet]");
  const toml::table &CarSet = CarSetNode ? *CarSetNode->as_table() : Empty;
  if (!R.KnownKeys(CarSet, "CarSet.", {"Form", "DriverZero", "HasTyres", "HasGameSettings"}))
    return 0;
  const toml::node *SettingsNode = Top.get("Settings");
  if (const toml::node *Form = CarSet.get("Form")) {
    int64_t Value = 0;
    if (!R.Integer(*Form, "CarSet.Form", 120, 160, &Value)) return 0;
    // The range check above lets numbers between the two forms through, such as 140; they stop
    // here.
    if (Value != 120 && Value != 160) return R.Fail(Form->source(), "CarSet.Form", "120 or 160");
    if (Source && Value != Source->Form)
      return R.Fail(Form->source(), "CarSet.Form",
                    std::to_string(Value) + ", but SOURCE.GP2 is of version " +
                        std::to_string(Source->Form) + " and the car set keeps its form");
    if (!Source && Value != 160)
      return R.Fail(
          Form->source(), "CarSet.Form",
          "120, but without SOURCE.GP2 velmora writes a version 160 car set (make it 160)");
  }
  // With SOURCE.GP2 the flags must agree with its directory; without it, with what the folder and
  // the file hold. HasTyres = 1 without the four pictures is then refused.
  if (Source) {
    if (!R.Flag(CarSet, "HasTyres", Source->Directory.HasTyres,
                "the car set keeps the tyres of SOURCE.GP2 or their absence") ||
        !R.Flag(CarSet, "HasGameSettings", Source->Directory.HasGameSettings,
                "the car set keeps the settings of SOURCE.GP2 or their absence"))
      return 0;
  } else if (!R.Flag(CarSet, "HasTyres", TyrePictures,
                     TyrePictures ? "the four tyre pictures are in the folder"
                                  : "the folder does not hold the four tyre pictures") ||
             !R.Flag(CarSet, "HasGameSettings", SettingsNode != nullptr,
                     SettingsNode ? "the file has a [Settings] table"
                                  : "the file has no [Settings] table")) {
    return 0;
  }
  if (const toml::node *Zero = CarSet.get("DriverZero")) {
    int64_t Value = 0;
    if (!R.Integer(*Zero, "CarSet.DriverZero", 0, 255, &Value)) return 0;
    Values->DriverZero = static_cast<uint8_t>(Value);
  } else if (!Source) {
    // An absent [CarSet] has no position of its own, so the message points at the top table
    // instead.
    return R.Fail(CarSetNode ? CarSet.source() : Top.source(), "CarSet.DriverZero",
                  "missing, and there is no SOURCE.GP2");
  }

  // The entry count of TeamRecordA serves for every field in TeamFields, so each section named
  // there needs at least that many entries.
  if (!R.Slots(Top, "Teams", TeamFields, DataSections[TeamRecordA].Entries, Whole, {"Jam"},
               Values) ||
      !R.Slots(Top, "Drivers", DriverFields, DataSections[Drivers].Entries, Whole, {}, Values))
    return 0;

  if (SettingsNode) {
    const toml::table *Settings = SettingsNode->as_table();
    if (!Settings) return R.Fail(SettingsNode->source(), "Settings", "must be a table [Settings]");
    if (Source && !Source->Directory.HasGameSettings)
      return R.Fail(SettingsNode->source(), "Settings",
                    "SOURCE.GP2 has no game settings block, and the car set keeps its form");
    // Keys[n] is the name of setting n, and the same n gives its place in the block, 2 * n bytes
    // in.
    std::vector<std::string> Keys;
    for (int n = 0; n < GameSettingCount; ++n)
      Keys.push_back(GameSettingKey(n));
    if (!R.KnownKeys(*Settings, "Settings.", Keys)) return 0;
    for (int n = 0; n < GameSettingCount; ++n) {
      const toml::node *Node = Settings->get(Keys[static_cast<size_t>(n)]);
      if (!Node) {
        if (Source) continue;
        return R.Fail(Settings->source(), "Settings." + Keys[static_cast<size_t>(n)],
                      "missing, and there is no SOURCE.GP2");
      }
      int64_t Value = 0;
      if (!R.Integer(*Node, "Settings." + Keys[static_cast<size_t>(n)], -32768, 32767, &Value))
        return 0;
      // Settings are signed: the casts keep the two's complement bits, so -2 is stored as 65534.
      PutU16(Values->Settings.data() + 2 * n, static_cast<uint16_t>(static_cast<int16_t>(Value)));
    }
    // With SOURCE.GP2 the flag was already copied, and a source without the block was refused
    // above.
    if (!Source) Values->HasGameSettings = 1;
  }
  return 1;
}
