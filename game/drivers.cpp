// drivers.cpp - the driver data patch: car set sections CarNumberA to GRange
#include "game/offsets.h"
#include "game/patch.h"
#include "game/sections.h"
#include "game/values.h"
#include "game/writes.h"
#include "host/file.h"

namespace {
// The car's number byte: first car of slot i at 2i, second at 2i + 1, from the block start.
int32_t NumberByte(int Slot, int Car) {
  return 2 * Slot + Car;
}

// The car-number table entry of number n (1-40) is the byte n - 1 of the table; 0 addresses
// the byte before it.
int32_t TableEntry(uint8_t Number) {
  return SAVNumber + NumberBlockTable - 1 + Number;
}

void WriteNumbers(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id, int Car) {
  for (int i = 0; i < GameTeams; ++i) {
    const uint8_t Number = *SectionEntry(B, Id, i);
    GameWriteAt(*C.EXEFile, EXENumber[C.Version] + NumberByte(i, Car), &Number, 1);
    if (!C.SAVFile) continue;
    GameWriteAt(*C.SAVFile, SAVNumber + NumberByte(i, Car), &Number, 1);
    const uint8_t DriverSlot = static_cast<uint8_t>(NumberByte(i, Car));
    GameWriteAt(*C.SAVFile, TableEntry(Number), &DriverSlot, 1);
  }
}

void WriteZeroFlags(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id, int Car) {
  const uint8_t Zero = 0;
  for (int i = 0; i < GameTeams; ++i) {
    if (*SectionEntry(B, Id, i) == 0) continue;
    GameWriteAt(*C.EXEFile, EXENumber[C.Version] + NumberByte(i, Car), &Zero, 1);
    if (C.SAVFile) GameWriteAt(*C.SAVFile, SAVNumber + NumberByte(i, Car), &Zero, 1);
  }
}

// Adds 128 to the byte at Offset; 0, writing nothing, when it cannot be read back.
int AddTopBit(GameFile &File, int32_t Offset) {
  uint8_t Byte = 0;
  if (!GameReadAt(File, Offset, &Byte)) return 0;
  Byte = GameCarNumber(Byte, 0, 1);
  GameWriteAt(File, Offset, &Byte, 1);
  return 1;
}

int WriteTopBitFlags(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id, int Car) {
  for (int i = 0; i < GameTeams; ++i) {
    if (*SectionEntry(B, Id, i) == 0) continue;
    if (!AddTopBit(*C.EXEFile, EXENumber[C.Version] + NumberByte(i, Car))) return 0;
    if (C.SAVFile && !AddTopBit(*C.SAVFile, SAVNumber + NumberByte(i, Car))) return 0;
  }
  return 1;
}

// Sections 17 to 19: one 16-bit value into each driver's 4-byte entry at Table + Displacement.
void WriteDriverValues(const PatchContext &C, SectionBuffer &B, CarSetSectionId Id, int32_t Table,
                       int32_t Displacement) {
  for (int j = 0; j < GameDrivers; ++j)
    GameWriteAt(*C.EXEFile, Table + DriverValueLength * j + Displacement, SectionEntry(B, Id, j),
                2);
}
} // namespace

int PatchDriverData(const PatchContext &C) {
  SectionBuffer B;
  const int16_t V = C.Version;

  // The car-number tables are cleared before any number is written.
  const uint8_t Zeros[CarNumberTableLength] = {};
  GameWriteAt(*C.EXEFile, EXENumber[V] + NumberBlockTable, Zeros, sizeof Zeros);
  if (C.SAVFile) GameWriteAt(*C.SAVFile, SAVNumber + NumberBlockTable, Zeros, sizeof Zeros);

  if (!ReadSection(C.Sections, CarNumberA, B)) return 0;
  WriteNumbers(C, B, CarNumberA, 0);
  if (!ReadSection(C.Sections, CarNumberB, B)) return 0;
  WriteNumbers(C, B, CarNumberB, 1);

  if (!ReadSection(C.Sections, ZeroFlagA, B)) return 0;
  WriteZeroFlags(C, B, ZeroFlagA, 0);
  if (!ReadSection(C.Sections, ZeroFlagB, B)) return 0;
  WriteZeroFlags(C, B, ZeroFlagB, 1);

  if (!ReadSection(C.Sections, TopBitFlagA, B) || !WriteTopBitFlags(C, B, TopBitFlagA, 0)) return 0;
  if (!ReadSection(C.Sections, TopBitFlagB, B) || !WriteTopBitFlags(C, B, TopBitFlagB, 1)) return 0;

  if (!ReadSection(C.Sections, Drivers, B)) return 0;
  for (int j = 0; j < GameDrivers; ++j) {
    const int32_t Displacement = DriverRecordLength * j;
    GameWriteAt(*C.EXEFile, EXEDrivers[V] + Displacement, SectionEntry(B, Drivers, j),
                DriverRecordLength);
    if (C.SAVFile)
      GameWriteAt(*C.SAVFile, SAVDrivers + Displacement, SectionEntry(B, Drivers, j),
                  DriverRecordLength);
  }

  if (!ReadSection(C.Sections, QGripA, B)) return 0;
  WriteDriverValues(C, B, QGripA, EXEQGrip[V], 2);
  if (!ReadSection(C.Sections, QGripB, B)) return 0;
  WriteDriverValues(C, B, QGripB, EXEQGrip[V], 0);
  if (!ReadSection(C.Sections, GRange, B)) return 0;
  WriteDriverValues(C, B, GRange, EXEGRange[V], 0);
  return 1;
}
