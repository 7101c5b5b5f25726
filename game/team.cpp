// team.cpp - the team data patch: car set sections TeamRecordA to PitPos
#include <algorithm>

#include "state/globals.h"
#include "game/offsets.h"
#include "game/patch.h"
#include "game/sections.h"
#include "picture/greenfix.h"
#include "host/bytes.h"
#include "host/file.h"

// The game counts power from this value up; the car set holds it as is.
inline constexpr uint16_t PowerShift = 32719;
// The highest palette index the game takes for a team colour.
inline constexpr uint8_t HighestTeamColour = 216;

// Team records: the same 13 bytes into GP2.EXE and the save file.
static void WriteTeamRecords(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id,
                             int32_t FromNumberBlock) {
  for (int i = 0; i < GameTeams; ++i) {
    const int32_t Displacement = FromNumberBlock + TeamRecordLength * i;
    HostWriteAt(C.EXEFile, EXENumber[C.Version] + Displacement, SectionEntry(B, Id, i),
                TeamRecordLength);
    if (C.SAVFile)
      HostWriteAt(C.SAVFile, SAVNumber + Displacement, SectionEntry(B, Id, i), TeamRecordLength);
  }
}

static void WritePower(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id, int32_t Table) {
  for (int i = 0; i < GameTeams; ++i) {
    uint8_t Value[2];
    PutU16(Value, static_cast<uint16_t>(GetU16(SectionEntry(B, Id, i)) - PowerShift));
    HostWriteAt(C.EXEFile, Table + 2 * i, Value, 2);
  }
}

// Green fix first when asked for, then the clamp, so a fixed index above 216 ends as 216.
static void FixColours(uint8_t *Entry, int32_t Length) {
  if (FixGreens) FixGreenPalette(Entry, Entry + Length - 1);
  for (int32_t k = 0; k < Length; ++k)
    Entry[k] = std::min(Entry[k], HighestTeamColour);
}

// Colour entries, fixed and clamped, into GP2.EXE and, where SaveTable is not -1, the same
// bytes into the save file.
static void WriteColours(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id,
                         int32_t ExeTable, int32_t SaveTable) {
  const int32_t Length = DataSections[Id].EntrySize;
  for (int i = 0; i < GameTeams; ++i) {
    uint8_t *Entry = SectionEntry(B, Id, i);
    FixColours(Entry, Length);
    HostWriteAt(C.EXEFile, ExeTable + Length * i, Entry, static_cast<size_t>(Length));
    if (C.SAVFile && SaveTable != -1)
      HostWriteAt(C.SAVFile, SaveTable + Length * i, Entry, static_cast<size_t>(Length));
  }
}

int PatchTeamData(const PatchContext &C) {
  SectionBuffer B;
  const int16_t V = C.Version;

  if (!ReadSection(C.CarSet, TeamRecordA, B)) return 0;
  WriteTeamRecords(C, B, TeamRecordA, NumberBlockTeamA);
  if (!ReadSection(C.CarSet, TeamRecordB, B)) return 0;
  WriteTeamRecords(C, B, TeamRecordB, NumberBlockTeamB);

  if (!ReadSection(C.CarSet, RPower, B)) return 0;
  WritePower(C, B, RPower, EXERPower[V]);
  if (!ReadSection(C.CarSet, QPower, B)) return 0;
  WritePower(C, B, QPower, EXEQPower[V]);

  if (!ReadSection(C.CarSet, Fail, B)) return 0;
  for (int i = 0; i < GameTeams; ++i)
    HostWriteAt(C.EXEFile, EXEFail[V] + 2 * i, SectionEntry(B, Fail, i), 2);

  if (!ReadSection(C.CarSet, NoseCone, B)) return 0;
  for (int i = 0; i < GameTeams; ++i) {
    const uint8_t Cone = *SectionEntry(B, NoseCone, i);
    const uint8_t First = Cone == 0 ? 2 : 0;
    HostWriteAt(C.EXEFile, EXENoseCone + 4 * i, &First, 1);
    HostWriteAt(C.EXEFile, EXENoseCone + 4 * i + NoseConeSecondByte, &Cone, 1);
  }

  if (!ReadSection(C.CarSet, Cockpit, B)) return 0;
  WriteColours(C, B, Cockpit, EXECockpit[V], SAVCockpit);
  if (!ReadSection(C.CarSet, PitCrew, B)) return 0;
  WriteColours(C, B, PitCrew, EXEPitCrew[V], -1);

  if (!ReadSection(C.CarSet, PitPos, B)) return 0;
  for (int i = 0; i < GameTeams; ++i) {
    const uint8_t Position = static_cast<uint8_t>(*SectionEntry(B, PitPos, i) + 1);
    HostWriteAt(C.EXEFile, EXEPitPos[V] + i, &Position, 1);
  }
  return 1;
}
