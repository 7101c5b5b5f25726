// values.h - how values of the car set become the game's: the computations of the data and
// settings patch, apart from where they are written, for the patch and for showing them
#pragma once

#include <cstdint>

// The driver-zero byte that GP2.EXE receives for the car set's flag.
uint8_t DriverZeroByte(uint8_t DriverZero);
// RPower and QPower: the game counts from 32719 up.
uint16_t GamePower(uint16_t CarSetPower);
// The car set's power that GamePower turns into the game's.
uint16_t CarSetPower(uint16_t GamePower);
// NoseCone b becomes two bytes: this one, then b itself.
uint8_t NoseConeFirstByte(uint8_t Cone);
uint8_t GamePitPos(uint8_t PitPos);
// The car set's pit position that GamePitPos turns into the game's.
uint8_t CarSetPitPos(uint8_t GamePitPos);
// Cockpit and PitCrew colours in place: the green fix when asked for, then every index above
// 216 clamped to 216.
void FixTeamColours(uint8_t *Entry, int32_t Length, int FixGreens);
// A car's number byte once the driver step has applied both flags: 0 for the zero flag, plus
// 128 for the top-bit flag.
uint8_t GameCarNumber(uint8_t Number, uint8_t ZeroFlag, uint8_t TopBitFlag);

// The bytes the settings patch writes for entry n (a GameSettingId) of the 66-byte block: for
// SettingRecords the two jumps in a row (EXERecordsA's, then EXERecordsB's), for
// SettingDamageSecond the value and its half, for a lap count its one byte (written twice),
// for SettingSaveFileByte the save file's byte.
struct SettingWrite {
  int Length = 0;
  uint8_t Bytes[5] = {};
};
SettingWrite SettingBytes(const uint8_t *Block, int n);
// The PitSpeed entry whose (entry - 1) x 324 + 716 is Game without wrapping round 16 bits; 0
// when there is none (a game value the editor's entries do not reach).
int PitSpeedEntry(uint16_t Game, int16_t *Entry);
