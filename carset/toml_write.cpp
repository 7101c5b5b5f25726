// toml_write.cpp - writing CARSET.TOML
#include "carset/toml.h"

#include <sstream>
#include <toml++/toml.h>

#include "carset/names.h"
#include "host/bytes.h"

namespace {
// Quoting, escaping and number form come from toml++'s own stream output, so Line can paste the
// result straight after the equals sign.
template <typename Node> std::string Formatted(const Node &Value) {
  std::ostringstream Out;
  Out << Value;
  return Out.str();
}

std::string Line(const std::string &Key, const std::string &Value) {
  return Key + " = " + Value + "\n";
}

std::string Number(int64_t Value) {
  return Formatted(toml::value<int64_t>(Value));
}

std::string FieldValue(const TomlField &Field, const uint8_t *Entry) {
  const size_t Size = static_cast<size_t>(DataSections[Field.Section].EntrySize);
  switch (Field.Kind) {
  case TomlName: {
    std::string Text;
    // A name record goes out as a string only when NameRecordAsText accepts it; any other record
    // is carried as hex.
    if (NameRecordAsText(Entry, Size, &Text)) return Formatted(toml::value<std::string>(Text));
    toml::table Hex{{"Hex", NameRecordAsHex(Entry, Size)}};
    // A table that isn't inline would stream as key lines of its own, which can't follow "Key = "
    // as a value.
    Hex.is_inline(true);
    return Formatted(Hex);
  }
  case TomlNumber:
    // Entries of two bytes are read whole through GetU16; for any other size only the first byte
    // counts.
    return Number(Size == 2 ? GetU16(Entry) : Entry[0]);
  case TomlIndexes: {
    toml::array Indexes;
    // One integer per byte of the entry, in stored order: bytes 3, 0, 7 become an array of 3, 0
    // and 7.
    for (size_t k = 0; k < Size; ++k)
      Indexes.push_back(static_cast<int64_t>(Entry[k]));
    return Formatted(Indexes);
  }
  }
  return "";
}
} // namespace

// Builds the text strictly in order, since in TOML a key belongs to the nearest header above it:
// moving a Line call past a header would move its key to another table. Flags and form come from
// Set, the data from Values.
std::string CarSetToml(const CarSet &Set, const CarSetValues &Values) {
  const CarSetDirectory &D = Set.Directory;
  std::string Toml =
      "# CARSET.TOML - the data of a Quillon car set, written by velmora --extract.\n"
      "# Edit the values and rebuild the car set with velmora --pack; SOURCE.GP2 "
      "holds everything else.\n\n";
  Toml += "# The car set's form, its flags and its driver-zero byte.\n[CarSet]\n";
  Toml += Line("Form", Number(Set.Form));
  Toml += Line("DriverZero", Number(Values.DriverZero));
  Toml += Line("HasTyres", Number(D.HasTyres));
  Toml += Line("HasGameSettings", Number(D.HasGameSettings));

  for (int i = 0; i < DataSections[TeamRecordA].Entries; ++i) {
    if (i < CarCount)
      Toml += "\n# Team slot " + std::to_string(i) + ", the car " + szJams[static_cast<size_t>(i)] +
              ".\n";
    else
      Toml += "\n# Team slot " + std::to_string(i) + ", read but never installed.\n";
    Toml += "[[Teams]]\n" + Line("Slot", Number(i));
    // The same bound as for the heading: szJams is indexed only below CarCount, so later slots get
    // no Jam key.
    if (i < CarCount)
      Toml += Line("Jam", Formatted(toml::value<std::string>(szJams[static_cast<size_t>(i)])));
    for (const TomlField &Field : TeamFields)
      Toml +=
          Line(Field.Key, FieldValue(Field, DataEntry(Values.Sections.data(), Field.Section, i)));
  }
  for (int j = 0; j < DataSections[Drivers].Entries; ++j) {
    // Two drivers share a team slot: driver slot 5 gives 5 % 2 + 1 = 2 and 5 / 2 = 2, so car 2 of
    // team slot 2.
    Toml += "\n# Driver slot " + std::to_string(j) + ", car " + std::to_string(j % 2 + 1) +
            " of team slot " + std::to_string(j / 2) + ".\n[[Drivers]]\n" + Line("Slot", Number(j));
    for (const TomlField &Field : DriverFields)
      Toml +=
          Line(Field.Key, FieldValue(Field, DataEntry(Values.Sections.data(), Field.Section, j)));
  }
  if (D.HasGameSettings) {
    Toml += "\n# The game settings block, its 33 entries by name.\n[Settings]\n";
    // Entry n is a signed 16-bit value at byte 2 * n, so entry 4 is read from bytes 8 and 9.
    for (int n = 0; n < GameSettingCount; ++n)
      Toml += Line(GameSettingKey(n), Number(GetI16(Values.Settings.data() + 2 * n)));
  }
  return Toml;
}
