// changes.cpp - the data patch's values read back from the game files, old -> new
#include "game/changes.h"

#include <cstring>

#include "carset/layout.h"
#include "carset/names.h"
#include "game/offsets.h"
#include "game/patch.h"
#include "game/values.h"
#include "host/bytes.h"

namespace {
// Shown text only: GameChanges compares Raw, where a failed read leaves an empty vector.
constexpr const char *Unreadable = "(unreadable)";

// Appends to Fields and Raw together, so index k in one belongs to index k in the other. Callers
// run Take first and Add only when it returns 1, which gives a field exactly one entry whether or
// not it could be read.
struct Reader {
  GameValues &Values;
  // The field's bytes from each place in turn, or none with the mark of a failed read.
  int Take(const std::string &What, const GameBytes &From,
           const std::vector<std::pair<int64_t, size_t>> &Places, std::vector<uint8_t> &Bytes) {
    Bytes.clear();
    for (const auto &[Offset, Count] : Places) {
      // Places are joined end to end: two one-byte places give Bytes[0] from the first and
      // Bytes[1] from the second.
      const size_t At = Bytes.size();
      Bytes.resize(At + Count);
      if (!From(Offset, Bytes.data() + At, Count)) {
        Values.Fields.emplace_back(What, Unreadable);
        Values.Raw.push_back({});
        return 0;
      }
    }
    return 1;
  }
  void Add(const std::string &What, const std::string &Shown, std::vector<uint8_t> Bytes) {
    Values.Fields.emplace_back(What, Shown);
    // A read value is never empty, so it never equals a failed read.
    Bytes.insert(Bytes.begin(), 1);
    Values.Raw.push_back(std::move(Bytes));
  }
};

// Quotes mark a record that reads as text; one that does not is shown as unquoted hex.
std::string Name(const std::vector<uint8_t> &Record) {
  std::string Text;
  if (NameRecordAsText(Record.data(), Record.size(), &Text)) return "\"" + Text + "\"";
  return NameRecordAsHex(Record.data(), Record.size());
}

// The low seven bits are the number and the top bit is a flag, so 0x85 shows as "5 (top bit)" and
// 0x05 as "5".
std::string CarNumber(uint8_t Byte) {
  const uint8_t Plain = Byte & 0x7F;
  return std::to_string(Plain) + (Plain != Byte ? " (top bit)" : "");
}

std::string Hex(const uint8_t *Bytes, int Length) {
  return NameRecordAsHex(Bytes, static_cast<size_t>(Length));
}

// Entry n as the car set gives it, from the bytes the settings patch would write for it.
std::string SettingText(int n, const uint8_t *Bytes, int Length) {
  uint8_t Block[GameSettingsLength] = {};
  // Runs the patch's own encoding forwards on a block that is zero but for entry n, and compares
  // length and bytes. The on and off patterns therefore need no second copy here.
  const auto Matches = [&](uint16_t Value) {
    PutU16(Block + 2 * n, Value);
    const SettingWrite W = SettingBytes(Block, n);
    return W.Length == Length && std::memcmp(W.Bytes, Bytes, static_cast<size_t>(Length)) == 0;
  };
  switch (n) {
  case SettingRandomPower:
  case SettingRecords:
  case SettingCCsFuel:
  case SettingSpeedLimit:
    // Bytes that fit neither 1 nor 0 are shown as hex, not forced into on or off.
    return Matches(1) ? "on" : Matches(0) ? "off" : Hex(Bytes, Length);
  case SettingPitSpeed: {
    int16_t Entry = 0;
    // The game's number is turned back into a car set entry where one exists; otherwise the raw
    // number is shown, labelled as a game value.
    if (PitSpeedEntry(GetU16(Bytes), &Entry)) return std::to_string(Entry);
    return "game value " + std::to_string(GetU16(Bytes));
  }
  default:
    // One byte is read as unsigned and two as signed: FF shows as 255, FF FF as -1.
    return Length == 1 ? std::to_string(Bytes[0]) : std::to_string(GetI16(Bytes));
  }
}

void ReadSettings(Reader &R, int16_t Version, const GameBytes &Exe, const GameBytes *Save) {
  std::vector<uint8_t> Bytes;
  for (int n = 0; n < GameSettingCount; ++n) {
    const std::string What = "Setting " + GameSettingKey(n);
    if (n == SettingSaveFileByte) {
      // Without a save file this setting adds no field at all, not even an unreadable one, so
      // lists read with and without a save do not line up.
      if (Save && R.Take(What, *Save, {{SAVSettings, 1}}, Bytes))
        R.Add(What, std::to_string(Bytes[0]), Bytes);
      continue;
    }
    const SettingPlaces Places = ExeSettingPlaces(Version, n);
    std::vector<std::pair<int64_t, size_t>> Spans;
    for (int p = 0; p < Places.Count; ++p)
      Spans.emplace_back(Places.At[p].Offset, static_cast<size_t>(Places.At[p].Count));
    // Take has already recorded the failed field, so adding another entry here would shift the
    // ones after it.
    if (!R.Take(What, Exe, Spans, Bytes)) continue;
    if (n >= SettingMaxLaps) {
      // Both copies of the lap table hold the entry: the second told only where it differs.
      std::string Shown = std::to_string(Bytes[0]);
      if (Bytes[1] != Bytes[0]) Shown += " (second copy " + std::to_string(Bytes[1]) + ")";
      R.Add(What, Shown, Bytes);
    } else {
      R.Add(What, SettingText(n, Bytes.data(), static_cast<int>(Bytes.size())), Bytes);
    }
  }
}
} // namespace

// The order of fields depends only on the loops and on whether Save is given, never on the values
// found. GameChanges relies on this to pair two readings by index. Version indexes the offset
// tables unchecked, so it must be a detected version.
GameValues ReadGameValues(int16_t Version, const GameBytes &Exe, const GameBytes *Save) {
  GameValues Values;
  Reader R{Values};
  std::vector<uint8_t> Bytes;
  // Names and car numbers are offsets from this block. For UK, slot 2's team name is at 1950190 +
  // 1100 + 26 = 1951316.
  const int32_t Block = EXENumber[Version];
  for (int i = 0; i < GameTeams; ++i) {
    const std::string Team = szJams[static_cast<size_t>(i)];
    const int32_t Record = TeamRecordLength * i;
    if (R.Take(Team + " team name", Exe, {{Block + NumberBlockTeamA + Record, TeamRecordLength}},
               Bytes))
      R.Add(Team + " team name", Name(Bytes), Bytes);
    if (R.Take(Team + " engine name", Exe, {{Block + NumberBlockTeamB + Record, TeamRecordLength}},
               Bytes))
      R.Add(Team + " engine name", Name(Bytes), Bytes);
    // A slot's two cars are neighbouring bytes, at 2i and 2i + 1.
    if (R.Take(Team + " car numbers", Exe, {{Block + 2 * i, 2}}, Bytes))
      R.Add(Team + " car numbers", CarNumber(Bytes[0]) + " and " + CarNumber(Bytes[1]), Bytes);
    for (const auto &[Label, Table] :
         {std::pair{" RPower", EXERPower[Version]}, std::pair{" QPower", EXEQPower[Version]}})
      if (R.Take(Team + Label, Exe, {{Table + 2 * i, 2}}, Bytes))
        R.Add(Team + Label, std::to_string(GetU16(Bytes.data())), Bytes);
  }
  for (int j = 0; j < GameDrivers; ++j) {
    // Two drivers to a slot: j = 6, shown as driver 7, belongs to slot index 3. Slots from
    // CarCount on have no name in szJams, so their drivers are listed by number alone.
    const int Team = j / 2;
    const std::string What =
        "Driver " + std::to_string(j + 1) +
        (Team < CarCount ? " (" + std::string(szJams[static_cast<size_t>(Team)]) + ")" : "") +
        " name";
    if (R.Take(What, Exe, {{EXEDrivers[Version] + DriverRecordLength * j, DriverRecordLength}},
               Bytes))
      R.Add(What, Name(Bytes), Bytes);
  }
  ReadSettings(R, Version, Exe, Save);
  return Values;
}

// Compares bytes, not shown text. A field unreadable on both sides is no change; one unreadable on
// one side only is.
std::vector<GameChange> GameChanges(const GameValues &Old, const GameValues &New) {
  std::vector<GameChange> Changes;
  for (size_t k = 0; k < Old.Fields.size() && k < New.Fields.size(); ++k)
    if (Old.Raw[k] != New.Raw[k])
      Changes.push_back({Old.Fields[k].first, Old.Fields[k].second, New.Fields[k].second});
  return Changes;
}

std::string GameChangeLines(const std::vector<GameChange> &Changes) {
  if (Changes.empty()) return "";
  std::string Lines = "What would change in the game, old -> new:\n";
  for (const GameChange &C : Changes)
    Lines += "  " + C.What + ": " + C.Old + " -> " + C.New + "\n";
  return Lines;
}

std::vector<GameChange> GatheredGameChanges(int16_t Version, const GameFile &Exe,
                                            const GameFile *Save) {
  // The returned reader keeps a reference to File, so it must not outlive it. A short read counts
  // as failure.
  const auto AsItIs = [](const GameFile &File) -> GameBytes {
    return [&File](int64_t Offset, uint8_t *Bytes, size_t Count) {
      return GameFileRead(File, Offset, Bytes, Count) == Count;
    };
  };
  // Reads through the gathered writes, byte by byte, so a field only partly overwritten comes back
  // as a mix of new and existing bytes.
  const auto AsPatched = [](const GameFile &File) -> GameBytes {
    return [&File](int64_t Offset, uint8_t *Bytes, size_t Count) {
      for (size_t k = 0; k < Count; ++k)
        if (!GameReadAt(File, Offset + static_cast<int64_t>(k), Bytes + k)) return 0;
      return 1;
    };
  };
  const GameBytes ExeOld = AsItIs(Exe), ExeNew = AsPatched(Exe);
  GameBytes SaveOld, SaveNew;
  if (Save) {
    SaveOld = AsItIs(*Save);
    SaveNew = AsPatched(*Save);
  }
  // Both readings get the same version and the same presence of a save file, which keeps their
  // fields aligned.
  return GameChanges(ReadGameValues(Version, ExeOld, Save ? &SaveOld : nullptr),
                     ReadGameValues(Version, ExeNew, Save ? &SaveNew : nullptr));
}
