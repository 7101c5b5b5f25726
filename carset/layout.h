// layout.h - where everything the program reads lies in a car set of either form
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

// ---- Data area: 19 sections read strictly in sequence -------------------------------------

enum CarSetSectionId {
  TeamRecordA,
  TeamRecordB,
  RPower,
  QPower,
  Fail,
  NoseCone,
  Cockpit,
  PitCrew,
  PitPos,
  CarNumberA,
  CarNumberB,
  ZeroFlagA,
  ZeroFlagB,
  TopBitFlagA,
  TopBitFlagB,
  Drivers,
  QGripA,
  QGripB,
  GRange,
  SectionCount
};

struct CarSetSection {
  int32_t EntrySize; // bytes of one entry
  int32_t Entries;   // 20 team slots or 40 driver slots
  int32_t Relative;  // offset from the first byte of the first section
};

inline constexpr std::array<CarSetSection, SectionCount> DataSections = {{
    {13, 20, 0},    {13, 20, 260}, {2, 20, 520},  {2, 20, 560},  {2, 20, 600},
    {1, 20, 640},   {3, 20, 660},  {16, 20, 720}, {1, 20, 1040}, {1, 20, 1060},
    {1, 20, 1080},  {1, 20, 1100}, {1, 20, 1120}, {1, 20, 1140}, {1, 20, 1160},
    {24, 40, 1180}, {2, 40, 2140}, {2, 40, 2220}, {2, 40, 2300},
}};
inline constexpr int32_t DataSectionsLength = 2380;
// The team step reads TeamRecordA to PitPos, the driver step CarNumberA to GRange.
inline constexpr int32_t TeamSectionsLength = 1060;
inline constexpr int32_t DriverSectionsLength = 1320;

constexpr bool SectionsFollowOneAnother() {
  for (int i = 1; i < SectionCount; ++i)
    if (DataSections[i].Relative !=
        DataSections[i - 1].Relative + DataSections[i - 1].EntrySize * DataSections[i - 1].Entries)
      return false;
  const CarSetSection &Last = DataSections[SectionCount - 1];
  return DataSections[0].Relative == 0 &&
         Last.Relative + Last.EntrySize * Last.Entries == DataSectionsLength;
}
static_assert(SectionsFollowOneAnother());
static_assert(DataSections[CarNumberA].Relative == TeamSectionsLength);
static_assert(TeamSectionsLength + DriverSectionsLength == DataSectionsLength);

// Game settings block of a version 160 car set: 33 signed 16-bit entries, named here by what
// they set in the game.
inline constexpr int32_t GameSettingsLength = 66;
inline constexpr int DriverAidCount = 5;
inline constexpr int MaxLapsCount = 16;
enum GameSettingId {
  SettingDriverAids, // one entry per aid
  SettingRacePower = SettingDriverAids + DriverAidCount,
  SettingRacePowerSecond,
  SettingRandomPower, // a switch
  SettingDamage,
  SettingDamageSecond, // written with its half behind it
  SettingSaveFileByte, // the one entry for F1GSTATE.SAV
  SettingRecords,      // a switch
  SettingCCsFuel,      // a switch
  SettingPitSpeed,
  SettingSpeedLimit, // a switch
  SettingPlayersWeight,
  SettingCCsWeight,
  SettingMaxLaps, // one entry per lap count
  GameSettingCount = SettingMaxLaps + MaxLapsCount
};
static_assert(GameSettingCount * 2 == GameSettingsLength);

// The entries' names in files and their meaning for people, a row per entry or run of entries.
struct GameSettingName {
  int First, Count; // a run of Count entries from First is numbered from 1 after its name
  const char *Key;
  const char *Meaning;
};
inline constexpr GameSettingName GameSettingNames[] = {
    {SettingDriverAids, DriverAidCount, "DriverAid", "driver aid"},
    {SettingRacePower, 1, "RacePower", "race power"},
    {SettingRacePowerSecond, 1, "RacePowerSecond", "race power, second value"},
    {SettingRandomPower, 1, "RandomPower", "random power (0 takes its call out)"},
    {SettingDamage, 1, "Damage", "damage"},
    {SettingDamageSecond, 1, "DamageSecond", "damage, second value (its half follows)"},
    {SettingSaveFileByte, 1, "SaveFileByte", "the save file's settings byte"},
    {SettingRecords, 1, "Records", "records (non-zero takes two jumps out)"},
    {SettingCCsFuel, 1, "CCsFuel", "computer cars' fuel (non-zero: always jump)"},
    {SettingPitSpeed, 1, "PitSpeed", "pit speed ((value - 1) x 324 + 716)"},
    {SettingSpeedLimit, 1, "SpeedLimit", "speed limit (non-zero: always jump)"},
    {SettingPlayersWeight, 1, "PlayersWeight", "player's car weight"},
    {SettingCCsWeight, 1, "CCsWeight", "computer cars' weight"},
    {SettingMaxLaps, MaxLapsCount, "MaxLaps", "maximum laps, table entry"},
};
constexpr bool GameSettingNamesCoverEveryEntry() {
  int Next = 0;
  for (const GameSettingName &Row : GameSettingNames) {
    if (Row.First != Next || Row.Count < 1) return false;
    Next += Row.Count;
  }
  return Next == GameSettingCount;
}
static_assert(GameSettingNamesCoverEveryEntry());

// ---- Bitmaps ------------------------------------------------------------------------------

inline constexpr int BitmapCount = 19; // 0-13 cars, 14 helmets, 15-18 tyres
inline constexpr int CarCount = 14;
inline constexpr int HelmetIndex = 14;
inline constexpr int FirstTyreIndex = 15;
inline constexpr int TyreCount = 4;
inline constexpr int32_t BitmapWidth = 256;
inline constexpr std::array<int32_t, BitmapCount> BitmapRows = {
    164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 180, 230, 92, 240, 144};
static_assert(FirstTyreIndex + TyreCount == BitmapCount && HelmetIndex == CarCount);

// The names of the bitmaps, by bitmap index: the JAM file's and the temporary BMP's base name.
inline constexpr std::array<const char *, BitmapCount> szJams = {
    "WILLIAMS", "TYRRELL", "BENETTON", "MCLAREN", "FOOTWORK", "LOTUS",  "JORDAN",
    "LARROUS",  "MINARDI", "LIGIER",   "FERRARI", "SAUBER",   "SIMTEK", "PACIFIC",
    "HELMETS1", "B1FTR",   "B2FTR",    "B1RTR",   "B2RTR"};

// Pixel bytes of bitmap Index, one byte a pixel.
constexpr int32_t BitmapBytes(int Index) {
  return BitmapRows[Index] * BitmapWidth;
}
inline constexpr int32_t CarBitmapBytes = BitmapBytes(0);

// Each picture of a version 120 car set stands behind a block of this many bytes, and a
// version 160 car set keeps the tyres without them.
inline constexpr int32_t PictureBlockLength = 1064;
inline constexpr std::array<int32_t, TyreCount> TyreOffset = {0, 59944, 84560, 147064};

constexpr bool TyreOffsetsFollowRows() {
  int32_t Expected = 0;
  for (int k = 0; k < TyreCount; ++k) {
    if (TyreOffset[k] != Expected) return false;
    Expected += PictureBlockLength + BitmapBytes(FirstTyreIndex + k);
  }
  return true;
}
static_assert(TyreOffsetsFollowRows());
constexpr int32_t TyreBitmapsBytes() {
  int32_t Sum = 0;
  for (int k = 0; k < TyreCount; ++k)
    Sum += BitmapBytes(FirstTyreIndex + k);
  return Sum;
}

// ---- Fixed places of the two forms ----------------------------------------------------------

// Version 120: everything at fixed positions; each bitmap behind its block.
inline constexpr int32_t V120HeadLength = 260;
inline constexpr int32_t V120DriverZeroAt = 4;
inline constexpr int32_t V120HasTyresAt = 5;
inline constexpr int32_t V120FirstPixel = 1324;
inline constexpr int32_t V120BitmapStride = 43048;
inline constexpr int32_t V120FirstTyrePixel = 651140;
inline constexpr int32_t V120DataWithoutTyres = 650076;
inline constexpr int32_t V120DataWithTyres = 835068;
static_assert(V120FirstPixel == V120HeadLength + PictureBlockLength);
static_assert(V120BitmapStride == PictureBlockLength + CarBitmapBytes);
static_assert(V120DataWithoutTyres ==
              V120FirstPixel + CarCount * V120BitmapStride + BitmapBytes(HelmetIndex));
static_assert(V120FirstTyrePixel == V120DataWithoutTyres + PictureBlockLength);
static_assert(V120DataWithTyres ==
              V120DataWithoutTyres + TyreCount * PictureBlockLength + TyreBitmapsBytes());

// Version 160: a directory of section offsets in the head.
inline constexpr int32_t V160CarBitmapsAt = 65;
inline constexpr int32_t V160HelmetBitmapAt = 70;
inline constexpr int32_t V160HasTyresAt = 74;
inline constexpr int32_t V160TyreBitmapsAt = 75;
inline constexpr int32_t V160DataAreaAt = 85;
inline constexpr int32_t V160HasGameSettingsAt = 89;
inline constexpr int32_t V160GameSettingsAt = 90;
inline constexpr int32_t V160HeadLength = 94;
inline constexpr int32_t V160CarSkip = 21;   // bytes before the first car's pixels
inline constexpr int32_t V160HelmetSkip = 1; // byte before the helmet pixels
static_assert(V160HeadLength == V160GameSettingsAt + 4);

// ---- The component ----------------------------------------------------------------------------

// The directory of one identified car set, and how much of it the trailer covers.
struct CarSetDirectory {
  uint16_t Form = 0;         // 120 or 160
  int64_t CoveredLength = 0; // bytes before the checksum trailer
  uint8_t HasTyres = 0;
  uint8_t HasGameSettings = 0;
  int32_t CarBitmapsOffset = 0; // version 160 only, as the next four
  int32_t HelmetBitmapOffset = 0;
  int32_t TyreBitmapsOffset = 0;
  int32_t DataAreaOffset = 0;
  int32_t GameSettingsOffset = 0;
};

// A run of bytes in the car set: its first byte and its length.
struct CarSetSpan {
  int64_t First = 0;
  int64_t Length = 0;
};

// The driver-zero byte.
CarSetSpan LocateDriverZero(const CarSetDirectory &Directory);
// Every data section, DataSectionsLength bytes; the first section starts at First.
CarSetSpan LocateDataSections(const CarSetDirectory &Directory);
// The game settings block; Length 0 when the car set has none.
CarSetSpan LocateGameSettings(const CarSetDirectory &Directory);
// The pixel bytes of bitmap Index (0-18).
CarSetSpan LocateBitmap(const CarSetDirectory &Directory, int Index);

// 1 when the span lies wholly inside the covered data, before the trailer.
int SpanInside(const CarSetDirectory &Directory, CarSetSpan Span);

// Entry Slot of section Id in the bytes of sections 1 to 19 held in memory.
inline const uint8_t *DataEntry(const uint8_t *Sections, CarSetSectionId Id, int Slot) {
  return Sections + DataSections[Id].Relative + DataSections[Id].EntrySize * Slot;
}
