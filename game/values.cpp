// values.cpp - the car set's values as the game gets them
#include "game/values.h"

#include <algorithm>

#include "carset/layout.h"
#include "host/bytes.h"
#include "picture/greenfix.h"

namespace {
// The game counts power from this value up; the car set holds it as is.
constexpr uint16_t PowerShift = 32719;
// The highest palette index the game takes for a team colour.
constexpr uint8_t HighestTeamColour = 216;

// Machine code of the game that the switches put in or take out.
constexpr uint8_t NoCall[5] = {0x90, 0x90, 0x90, 0x90, 0x90};
constexpr uint8_t RandomPowerCall[5] = {0xE8, 0x49, 0xFF, 0xFF, 0xFF}; // call -183
constexpr uint8_t NoJumps[4] = {0x90, 0x90, 0x90, 0x90};
constexpr uint8_t RecordsJumps[4] = {0x72, 0x38, 0x72, 0x5C}; // jb +56, jb +92
constexpr uint8_t JumpAlways = 0xEB;                          // jmp opcode
constexpr uint8_t JumpIfEqual = 0x74;                         // je opcode
// The game's pit speed for entry 1, and what each step of the entry adds.
constexpr int PitSpeedOfOne = 716;
constexpr int PitSpeedStep = 324;

SettingWrite Bytes(const uint8_t *From, int Length) {
  SettingWrite W;
  W.Length = Length;
  std::copy(From, From + Length, W.Bytes);
  return W;
}
SettingWrite Word(uint16_t Value) {
  SettingWrite W;
  W.Length = 2;
  PutU16(W.Bytes, Value);
  return W;
}
} // namespace

uint8_t DriverZeroByte(uint8_t DriverZero) {
  return DriverZero ? 0xFF : 0xFE;
}

uint16_t GamePower(uint16_t CarSetPower) {
  return static_cast<uint16_t>(CarSetPower - PowerShift);
}

uint16_t CarSetPower(uint16_t GamePower) {
  return static_cast<uint16_t>(GamePower + PowerShift);
}

uint8_t NoseConeFirstByte(uint8_t Cone) {
  return Cone == 0 ? 2 : 0;
}

uint8_t GamePitPos(uint8_t PitPos) {
  return static_cast<uint8_t>(PitPos + 1);
}

uint8_t CarSetPitPos(uint8_t GamePitPos) {
  return static_cast<uint8_t>(GamePitPos - 1);
}

// Green fix first, then the clamp, so a fixed index above 216 ends as 216.
void FixTeamColours(uint8_t *Entry, int32_t Length, int FixGreens) {
  if (FixGreens) FixGreenPalette(Entry, Entry + Length - 1);
  for (int32_t k = 0; k < Length; ++k)
    Entry[k] = std::min(Entry[k], HighestTeamColour);
}

uint8_t GameCarNumber(uint8_t Number, uint8_t ZeroFlag, uint8_t TopBitFlag) {
  const uint8_t Byte = ZeroFlag ? 0 : Number;
  return TopBitFlag ? static_cast<uint8_t>(Byte + 128) : Byte;
}

SettingWrite SettingBytes(const uint8_t *Block, int n) {
  const uint8_t *Entry = Block + 2 * n;
  const bool On = GetU16(Entry) != 0; // a switch tests only for zero
  switch (n) {
  case SettingRandomPower:
    return Bytes(On ? RandomPowerCall : NoCall, 5);
  case SettingDamageSecond: {
    SettingWrite W = Word(GetU16(Entry));
    PutU16(W.Bytes + 2, static_cast<uint16_t>(GetU16(Entry) >> 1));
    W.Length = 4;
    return W;
  }
  case SettingRecords:
    return Bytes(On ? NoJumps : RecordsJumps, 4);
  case SettingCCsFuel:
  case SettingSpeedLimit:
    return Bytes(On ? &JumpAlways : &JumpIfEqual, 1);
  case SettingPitSpeed:
    return Word(static_cast<uint16_t>((GetI16(Entry) - 1) * PitSpeedStep + PitSpeedOfOne));
  case SettingRacePower:
  case SettingRacePowerSecond:
  case SettingDamage:
  case SettingPlayersWeight:
  case SettingCCsWeight:
    return Bytes(Entry, 2);
  default: // the driver aids, the save file's byte and the lap counts: the low byte
    return Bytes(Entry, 1);
  }
}

int PitSpeedEntry(uint16_t Game, int16_t *Entry) {
  const int FromOne = Game - PitSpeedOfOne;
  if (FromOne % PitSpeedStep != 0) return 0;
  *Entry = static_cast<int16_t>(FromOne / PitSpeedStep + 1);
  return 1;
}
