// team.cpp - the team data patch: car set sections TeamRecordA to PitPos
#include "game/offsets.h"
#include "game/patch.h"
#include "game/sections.h"
#include "game/values.h"
#include "game/writes.h"
#include "host/bytes.h"
#include "host/file.h"

// Team records: the same 13 bytes into GP2.EXE and the save file.
static void WriteTeamRecords(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id,
                             int32_t FromNumberBlock) {
  for (int i = 0; i < GameTeams; ++i) {
    // Counted from the number block, so one displacement serves both files although their blocks
    // start at different offsets; team 2 lies 26 bytes past FromNumberBlock.
    const int32_t Displacement = FromNumberBlock + TeamRecordLength * i;
    GameWriteAt(*C.EXEFile, EXENumber[C.Version] + Displacement, SectionEntry(B, Id, i),
                TeamRecordLength);
    if (C.SAVFile)
      GameWriteAt(*C.SAVFile, SAVNumber + Displacement, SectionEntry(B, Id, i), TeamRecordLength);
  }
}

static void WritePower(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id, int32_t Table) {
  for (int i = 0; i < GameTeams; ++i) {
    uint8_t Value[2];
    // GamePower subtracts 32719 in 16 bits: 33500 becomes 781, while a value below 32719 wraps,
    // 32718 giving 65535.
    PutU16(Value, GamePower(GetU16(SectionEntry(B, Id, i))));
    GameWriteAt(*C.EXEFile, Table + 2 * i, Value, 2);
  }
}

// Colour entries, fixed and clamped, into GP2.EXE and, where SaveTable is not -1, the same
// bytes into the save file.
static void WriteColours(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id,
                         int32_t ExeTable, int32_t SaveTable) {
  // The section's entry size is also the stride of the game's tables, so changing it in the layout
  // moves every write after the first team.
  const int32_t Length = DataSections[Id].EntrySize;
  for (int i = 0; i < GameTeams; ++i) {
    uint8_t *Entry = SectionEntry(B, Id, i);
    // Changes the entry inside B, before either write, so that both files get the same corrected
    // bytes.
    FixTeamColours(Entry, Length, C.FixGreens);
    GameWriteAt(*C.EXEFile, ExeTable + Length * i, Entry, static_cast<size_t>(Length));
    if (C.SAVFile && SaveTable != -1)
      GameWriteAt(*C.SAVFile, SaveTable + Length * i, Entry, static_cast<size_t>(Length));
  }
}

// One buffer serves all sections: each ReadSection overwrites the last, so a section's writes must
// be gathered before the next is read. GameWriteAt copies the bytes it is given, which also lets
// the helpers pass locals. C.Version must be a valid index, as it picks the table offsets.
int PatchTeamData(const PatchContext &C) {
  SectionBuffer B;
  const int16_t V = C.Version;

  if (!ReadSection(C.Sections, TeamRecordA, B)) return 0;
  WriteTeamRecords(C, B, TeamRecordA, NumberBlockTeamA);
  if (!ReadSection(C.Sections, TeamRecordB, B)) return 0;
  WriteTeamRecords(C, B, TeamRecordB, NumberBlockTeamB);

  if (!ReadSection(C.Sections, RPower, B)) return 0;
  WritePower(C, B, RPower, EXERPower[V]);
  if (!ReadSection(C.Sections, QPower, B)) return 0;
  WritePower(C, B, QPower, EXEQPower[V]);

  if (!ReadSection(C.Sections, Fail, B)) return 0;
  // These two bytes per team go in as the car set holds them, without conversion.
  for (int i = 0; i < GameTeams; ++i)
    GameWriteAt(*C.EXEFile, EXEFail[V] + 2 * i, SectionEntry(B, Fail, i), 2);

  if (!ReadSection(C.Sections, NoseCone, B)) return 0;
  for (int i = 0; i < GameTeams; ++i) {
    const uint8_t Cone = *SectionEntry(B, NoseCone, i);
    // Cone 0 gives the pair 2, 0 and cone 1 gives 0, 1; the pairs stand four bytes apart, and the
    // bytes around them are left alone.
    const uint8_t First = NoseConeFirstByte(Cone);
    GameWriteAt(*C.EXEFile, EXENoseCone + 4 * i, &First, 1);
    GameWriteAt(*C.EXEFile, EXENoseCone + 4 * i + NoseConeSecondByte, &Cone, 1);
  }

  if (!ReadSection(C.Sections, Cockpit, B)) return 0;
  WriteColours(C, B, Cockpit, EXECockpit[V], SAVCockpit);
  if (!ReadSection(C.Sections, PitCrew, B)) return 0;
  // The -1 keeps the pit crew colours out of the save file, even when there is one.
  WriteColours(C, B, PitCrew, EXEPitCrew[V], -1);

  if (!ReadSection(C.Sections, PitPos, B)) return 0;
  for (int i = 0; i < GameTeams; ++i) {
    // The game's value is one higher than the car set's: 0 becomes 1, and 255 wraps to 0.
    const uint8_t Position = GamePitPos(*SectionEntry(B, PitPos, i));
    GameWriteAt(*C.EXEFile, EXEPitPos[V] + i, &Position, 1);
  }
  return 1;
}
