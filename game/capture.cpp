// capture.cpp - the data and settings patch read back from the game files
#include "game/capture.h"

#include <algorithm>
#include <cstring>

#include "carset/checksum.h"
#include "carset/layout.h"
#include "carset/names.h"
#include "game/offsets.h"
#include "game/patch.h"
#include "game/values.h"
#include "game/version.h"
#include "game/writes.h"
#include "host/bytes.h"

// Every place the patch reads back lies before the language codes, which a detected GP2.EXE
// holds: so such a file holds every field.
static_assert(EXEPitCrew[VersionDE] + GameTeams * 16 < GameVersions[VersionUS].Offset);
static_assert(EXEMaxLaps[VersionDE] + MaxLapsSecondCopy + MaxLapsSecondStride * MaxLapsCount <
              GameVersions[VersionUS].Offset);
static_assert(GameVersions[VersionUS].Offset < GameVersions[VersionUK].Offset);

namespace {
constexpr int InExe = 0, InSave = 1;
const char *const FileNames[2] = {"GP2.EXE", "F1GSTATE.SAV"};

// The bytes of a game file at the places the patch writes, read in runs of nearby places: a
// few kilobytes of the 5.7 MB of GP2.EXE.
struct GameImage {
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> Runs;
  // The run that holds Offset and the place in it; Runs.size() for none.
  std::pair<size_t, size_t> Place(int64_t Offset) const {
    for (size_t r = 0; r < Runs.size(); ++r)
      if (Offset >= Runs[r].first &&
          Offset < Runs[r].first + static_cast<int64_t>(Runs[r].second.size()))
        return {r, static_cast<size_t>(Offset - Runs[r].first)};
    return {Runs.size(), 0};
  }
  // The byte at Offset, and those after it inside its run; null outside every run.
  const uint8_t *At(int64_t Offset) const {
    const auto [Run, K] = Place(Offset);
    return Run < Runs.size() ? Runs[Run].second.data() + K : nullptr;
  }
  uint8_t *At(int64_t Offset) {
    const auto [Run, K] = Place(Offset);
    return Run < Runs.size() ? Runs[Run].second.data() + K : nullptr;
  }
};

// Where the install writes one field: its spans in one file.
struct Span {
  int64_t Offset;
  int Count;
};
struct Field {
  std::string What;
  int File;
  std::vector<Span> Spans;
  int Setting;
};

// The fields of the data patch and of the settings patch, in the order of the game's files.
std::vector<Field> PatchedFields(int16_t V, int WithSave) {
  std::vector<Field> Fields;
  const auto Add = [&](std::string What, int File, std::vector<Span> Spans, int Setting = 0) {
    if (File == InExe || WithSave)
      Fields.push_back({std::move(What), File, std::move(Spans), Setting});
  };
  const int32_t Number[2] = {EXENumber[V], SAVNumber};
  Add("DriverZero", InExe, {{EXEDZero[V], 1}});
  for (int File : {InExe, InSave})
    for (int i = 0; i < GameTeams; ++i) {
      const std::string Team =
          "Team slot " + std::to_string(i) + " (" + szJams[static_cast<size_t>(i)] + ") ";
      const int32_t Block = Number[File];
      Add(Team + "TeamName", File, {{Block + NumberBlockTeamA + TeamRecordLength * i, 13}});
      Add(Team + "EngineName", File, {{Block + NumberBlockTeamB + TeamRecordLength * i, 13}});
      Add(Team + "Cockpit", File, {{Block + NumberBlockCockpit + 3 * i, 3}});
      Add(Team + "car numbers", File, {{Block + 2 * i, 2}});
      if (File == InSave) continue;
      Add(Team + "RPower", File, {{EXERPower[V] + 2 * i, 2}});
      Add(Team + "QPower", File, {{EXEQPower[V] + 2 * i, 2}});
      Add(Team + "Fail", File, {{EXEFail[V] + 2 * i, 2}});
      Add(Team + "NoseCone", File,
          {{EXENoseCone + 4 * i, 1}, {EXENoseCone + 4 * i + NoseConeSecondByte, 1}});
      Add(Team + "PitCrew", File, {{EXEPitCrew[V] + 16 * i, 16}});
      Add(Team + "PitPos", File, {{EXEPitPos[V] + i, 1}});
    }
  // The save file's table with the byte before it, where car number 0 goes.
  Add("CarNumberTable", InExe, {{EXENumber[V] + NumberBlockTable, CarNumberTableLength}});
  Add("CarNumberTable", InSave, {{SAVNumber + NumberBlockTable - 1, CarNumberTableLength + 1}});
  for (int File : {InExe, InSave})
    for (int j = 0; j < GameDrivers; ++j) {
      const std::string Driver = "Driver slot " + std::to_string(j) + " ";
      Add(Driver + "Name", File,
          {{Number[File] + NumberBlockDrivers + DriverRecordLength * j, DriverRecordLength}});
      if (File == InSave) continue;
      Add(Driver + "QGrip", File, {{EXEQGrip[V] + DriverValueLength * j, 4}});
      Add(Driver + "GRange", File, {{EXEGRange[V] + DriverValueLength * j, 2}});
    }
  for (int n = 0; n < GameSettingCount; ++n) {
    if (n == SettingSaveFileByte) {
      Add(GameSettingKey(n), InSave, {{SAVSettings, 1}}, 1);
      continue;
    }
    const SettingPlaces Places = ExeSettingPlaces(V, n);
    std::vector<Span> Spans;
    for (int p = 0; p < Places.Count; ++p)
      Spans.push_back({Places.At[p].Offset, Places.At[p].Count});
    Add(GameSettingKey(n), InExe, Spans, 1);
  }
  return Fields;
}

std::vector<uint8_t> BytesOf(const GameImage &File, const Field &F) {
  std::vector<uint8_t> Bytes;
  for (const Span &S : F.Spans)
    Bytes.insert(Bytes.end(), File.At(S.Offset), File.At(S.Offset) + S.Count);
  return Bytes;
}

// Every span of the fields of File, read in runs of spans closer than a few kilobytes (a read
// costs more than the bytes between). 0 when a run cannot be read.
int ReadImage(const std::vector<Field> &Fields, int File, const GameBytes &Read, GameImage &Image) {
  std::vector<Span> Spans;
  for (const Field &F : Fields)
    if (F.File == File) Spans.insert(Spans.end(), F.Spans.begin(), F.Spans.end());
  std::sort(Spans.begin(), Spans.end(),
            [](const Span &A, const Span &B) { return A.Offset < B.Offset; });
  constexpr int64_t JoinGap = 4096;
  std::vector<std::pair<int64_t, int64_t>> Runs;
  for (const Span &S : Spans) {
    const int64_t End = S.Offset + S.Count;
    if (!Runs.empty() && S.Offset <= Runs.back().second + JoinGap)
      Runs.back().second = std::max(Runs.back().second, End);
    else
      Runs.emplace_back(S.Offset, End);
  }
  for (const auto &[First, End] : Runs) {
    std::vector<uint8_t> Bytes(static_cast<size_t>(End - First));
    if (!Read(First, Bytes.data(), Bytes.size())) return 0;
    Image.Runs.emplace_back(First, std::move(Bytes));
  }
  return 1;
}

uint8_t *Entry(CarSetValues &Values, CarSetSectionId Id, int Slot) {
  return Values.Sections.data() + DataSections[Id].Relative + DataSections[Id].EntrySize * Slot;
}

// The flags that make car number N's byte Byte, as the driver step applies them; 0 when none.
int FlagsFor(int N, uint8_t Byte, uint8_t *Zero, uint8_t *TopBit) {
  for (uint8_t Z : {0, 1})
    for (uint8_t T : {0, 1})
      if (GameCarNumber(static_cast<uint8_t>(N), Z, T) == Byte) {
        *Zero = Z;
        *TopBit = T;
        return 1;
      }
  return 0;
}

// The car set's numbers and flags for the number bytes of GP2.EXE. The save file's car-number
// table tells the numbers behind the bytes (a zeroed number, one under its top bit): each car
// takes the number whose table entry holds its driver slot; one that no entry names takes a
// number the table never sees (above 40), or its byte's own.
void CaptureCarNumbers(CarSetValues &Values, const uint8_t *ExeNumbers, const uint8_t *Table) {
  constexpr int Unseen = CarNumberTableLength + 1; // lands in the driver records, rewritten after
  for (int Car = 0; Car < 2; ++Car)
    for (int i = 0; i < GameTeams; ++i) {
      const int Slot = 2 * i + Car;
      const uint8_t Byte = ExeNumbers[Slot];
      int N = Byte >= 128 ? Byte - 128 : Byte; // without a table: the byte as it reads
      uint8_t Zero = 0, TopBit = 0;
      if (Table) {
        const uint8_t *Named = Slot ? std::find(Table, Table + CarNumberTableLength, Slot)
                                    : Table + CarNumberTableLength;
        // Driver slot 0 leaves a 0 in the table, as an entry no car takes does.
        const int ZeroSlotSeen =
            Slot == 0 && N >= 1 && N <= CarNumberTableLength && Table[N - 1] == 0;
        if (Named != Table + CarNumberTableLength)
          N = static_cast<int>(Named - Table) + 1;
        else if (!ZeroSlotSeen && Table[-1] == Slot && FlagsFor(0, Byte, &Zero, &TopBit))
          N = 0; // car number 0 names its driver slot in the byte before the table
        else if (!ZeroSlotSeen)
          N = Byte > CarNumberTableLength ? Byte : Unseen;
      }
      if (!FlagsFor(N, Byte, &Zero, &TopBit)) {
        // No flag makes the byte from that number: the byte as it reads, which the check names
        // when the table says otherwise.
        N = Byte;
        Zero = TopBit = 0;
      }
      const CarSetSectionId Number[2] = {CarNumberA, CarNumberB};
      const CarSetSectionId Zeros[2] = {ZeroFlagA, ZeroFlagB};
      const CarSetSectionId TopBits[2] = {TopBitFlagA, TopBitFlagB};
      *Entry(Values, Number[Car], i) = static_cast<uint8_t>(N);
      *Entry(Values, Zeros[Car], i) = Zero;
      *Entry(Values, TopBits[Car], i) = TopBit;
    }
}

void CaptureData(int16_t V, const GameImage &Exe, const GameImage *Save, CarSetValues &Values) {
  const auto E = [&Exe](int64_t Offset) { return Exe.At(Offset); };
  Values.DriverZero = *E(EXEDZero[V]) == DriverZeroByte(1);
  for (int i = 0; i < GameTeams; ++i) {
    std::memcpy(Entry(Values, TeamRecordA, i),
                E(EXENumber[V] + NumberBlockTeamA + TeamRecordLength * i), TeamRecordLength);
    std::memcpy(Entry(Values, TeamRecordB, i),
                E(EXENumber[V] + NumberBlockTeamB + TeamRecordLength * i), TeamRecordLength);
    PutU16(Entry(Values, RPower, i), CarSetPower(GetU16(E(EXERPower[V] + 2 * i))));
    PutU16(Entry(Values, QPower, i), CarSetPower(GetU16(E(EXEQPower[V] + 2 * i))));
    std::memcpy(Entry(Values, Fail, i), E(EXEFail[V] + 2 * i), 2);
    *Entry(Values, NoseCone, i) = *E(EXENoseCone + 4 * i + NoseConeSecondByte);
    std::memcpy(Entry(Values, Cockpit, i), E(EXECockpit[V] + 3 * i), 3);
    std::memcpy(Entry(Values, PitCrew, i), E(EXEPitCrew[V] + 16 * i), 16);
    *Entry(Values, PitPos, i) = CarSetPitPos(*E(EXEPitPos[V] + i));
  }
  CaptureCarNumbers(Values, E(EXENumber[V]),
                    Save ? Save->At(SAVNumber + NumberBlockTable) : nullptr);
  for (int j = 0; j < GameDrivers; ++j) {
    std::memcpy(Entry(Values, Drivers, j), E(EXEDrivers[V] + DriverRecordLength * j),
                DriverRecordLength);
    std::memcpy(Entry(Values, QGripA, j), E(EXEQGrip[V] + DriverValueLength * j + 2), 2);
    std::memcpy(Entry(Values, QGripB, j), E(EXEQGrip[V] + DriverValueLength * j), 2);
    std::memcpy(Entry(Values, GRange, j), E(EXEGRange[V] + DriverValueLength * j), 2);
  }
}

// Entry n as GP2.EXE holds it: the value that the settings patch turns into the bytes at its
// first place (the check that follows tests every place).
uint16_t SettingEntry(int16_t V, int n, const GameImage &Exe) {
  const SettingPlace &First = ExeSettingPlaces(V, n).At[0];
  const uint8_t *At = Exe.At(First.Offset);
  switch (n) {
  case SettingRandomPower:
  case SettingRecords:
  case SettingCCsFuel:
  case SettingSpeedLimit: {
    // A switch: the value whose code is there.
    uint8_t Block[GameSettingsLength] = {};
    PutU16(Block + 2 * n, 1);
    const SettingWrite On = SettingBytes(Block, n);
    return std::memcmp(On.Bytes + First.From, At, static_cast<size_t>(First.Count)) == 0;
  }
  case SettingPitSpeed: {
    int16_t Entry = 0;
    return PitSpeedEntry(GetU16(At), &Entry) ? static_cast<uint16_t>(Entry) : 0;
  }
  default:
    return First.Count == 1 ? At[0] : GetU16(At);
  }
}

// The image as the gathered writes leave it, in the order made. Every write lands in a field,
// and so in a run of the image.
GameImage Written(GameImage Image, const GameFile &File) {
  for (const GameFile::Write &W : File.Writes)
    for (size_t k = 0; k < W.Count; ++k)
      if (uint8_t *At = Image.At(W.Offset + static_cast<int64_t>(k))) *At = File.Bytes[W.At + k];
  return Image;
}

// 1 when the field holds the same bytes in both images.
int Matches(const Field &F, const GameImage &Found, const GameImage &Installed) {
  for (const Span &S : F.Spans)
    if (std::memcmp(Found.At(S.Offset), Installed.At(S.Offset), static_cast<size_t>(S.Count)))
      return 0;
  return 1;
}
} // namespace

std::string UnmatchedLine(const UnmatchedField &Field) {
  return Field.What + ": " + Field.File + " holds " +
         NameRecordAsHex(Field.Found.data(), Field.Found.size()) +
         ", which no car set value writes";
}

int SaveFileTakesPatch(const std::vector<uint8_t> &Save) {
  return static_cast<int64_t>(Save.size()) - 4 >= SAVPatchEnd && CarSetTrailerValid(Save);
}

CapturedData CaptureGameData(int16_t Version, const GameBytes &ExeBytes,
                             const GameBytes *SaveBytes) {
  CapturedData Captured;
  const std::vector<Field> Fields = PatchedFields(Version, SaveBytes != nullptr);
  GameImage Images[2];
  if (!ReadImage(Fields, InExe, ExeBytes, Images[InExe]) ||
      (SaveBytes && !ReadImage(Fields, InSave, *SaveBytes, Images[InSave]))) {
    Captured.Read = 0;
    return Captured;
  }
  const GameImage &Exe = Images[InExe];
  const GameImage *Save = SaveBytes ? &Images[InSave] : nullptr;
  CarSetValues &Values = Captured.Values;
  CaptureData(Version, Exe, Save, Values);
  Values.HasGameSettings = 1;
  for (int n = 0; n < GameSettingCount; ++n)
    PutU16(Values.Settings.data() + 2 * n, n == SettingSaveFileByte
                                               ? (Save ? *Save->At(SAVSettings) : 0)
                                               : SettingEntry(Version, n, Exe));

  // The install's own steps on the values, in memory: what they would write, against the game.
  GameFile ExeWrites, SaveWrites;
  const PatchContext Context{&ExeWrites, Save ? &SaveWrites : nullptr, Values.Sections.data(),
                             Version, 0};
  const uint8_t Zero = DriverZeroByte(Values.DriverZero);
  GameWriteAt(ExeWrites, EXEDZero[Version], &Zero, 1);
  // Every byte the top-bit step reads back is one the number step has just gathered.
  PatchTeamData(Context);
  PatchDriverData(Context);
  HandleGameSettings(ExeWrites, Version, Values.Settings.data(), 1);
  if (Save) HandleGameSettings(SaveWrites, Version, Values.Settings.data(), 0);

  const GameImage Installed[2] = {Written(Images[InExe], ExeWrites),
                                  Written(Images[InSave], SaveWrites)};
  for (const Field &F : Fields) {
    const GameImage &Found = Images[F.File];
    if (Matches(F, Found, Installed[F.File])) continue;
    UnmatchedField Unmatched{F.What, FileNames[F.File], BytesOf(Found, F), {}, F.Setting};
    for (const Span &S : F.Spans)
      Unmatched.Spans.emplace_back(S.Offset, S.Count);
    Captured.Unmatched.push_back(std::move(Unmatched));
    if (F.Setting) Values.HasGameSettings = 0;
  }
  if (!Values.HasGameSettings) Values.Settings.fill(0);
  return Captured;
}

GameBytes GameBytesOf(const std::vector<uint8_t> &File) {
  return [&File](int64_t Offset, uint8_t *Bytes, size_t Count) {
    if (Offset < 0 || static_cast<uint64_t>(Offset) + Count > File.size()) return 0;
    std::copy_n(File.begin() + Offset, Count, Bytes);
    return 1;
  };
}

CapturedData CaptureGameData(int16_t Version, const std::vector<uint8_t> &Exe,
                             const std::vector<uint8_t> *Save) {
  const GameBytes SaveBytes = Save ? GameBytesOf(*Save) : GameBytes();
  return CaptureGameData(Version, GameBytesOf(Exe), Save ? &SaveBytes : nullptr);
}
