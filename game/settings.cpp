// settings.cpp - the game settings patch: the car set's settings block into the game files
#include "carset/layout.h"
#include "game/offsets.h"
#include "game/patch.h"
#include "host/bytes.h"
#include "host/file.h"
#include "state/globals.h"

namespace {
// Machine code of the game that the switches put in or take out.
constexpr uint8_t NoCall[5] = {0x90, 0x90, 0x90, 0x90, 0x90};
constexpr uint8_t RandomPowerCall[5] = {0xE8, 0x49, 0xFF, 0xFF, 0xFF}; // call -183
constexpr uint8_t NoJump[2] = {0x90, 0x90};
constexpr uint8_t RecordsAJump[2] = {0x72, 0x38}; // jb +56
constexpr uint8_t RecordsBJump[2] = {0x72, 0x5C}; // jb +92
constexpr uint8_t JumpAlways = 0xEB;              // jmp opcode
constexpr uint8_t JumpIfEqual = 0x74;             // je opcode

struct Settings {
  uint8_t Block[GameSettingsLength];
  const uint8_t *Entry(int n) const { return Block + 2 * n; }
  const uint8_t *LowByte(int n) const { return Block + 2 * n; } // little-endian
  bool On(int n) const { return GetU16(Entry(n)) != 0; }
};

void PatchExe(std::FILE *Exe, const Settings &S) {
  for (int k = 0; k < DriverAidCount; ++k)
    HostWriteAt(Exe, EXEDriverAids + k, S.LowByte(SettingDriverAids + k), 1);
  HostWriteAt(Exe, EXERacePower, S.Entry(SettingRacePower), 2);
  HostWriteAt(Exe, EXERacePower + EXERacePowerSecond, S.Entry(SettingRacePowerSecond), 2);
  HostWriteAt(Exe, EXERandomPower, S.On(SettingRandomPower) ? RandomPowerCall : NoCall, 5);

  uint8_t Damage[6];
  PutU16(Damage, GetU16(S.Entry(SettingDamage)));
  PutU16(Damage + 2, GetU16(S.Entry(SettingDamageSecond)));
  PutU16(Damage + 4, static_cast<uint16_t>(GetU16(S.Entry(SettingDamageSecond)) >> 1));
  HostWriteAt(Exe, EXEDamage, Damage, sizeof Damage);

  HostWriteAt(Exe, EXERecordsA, S.On(SettingRecords) ? NoJump : RecordsAJump, 2);
  HostWriteAt(Exe, EXERecordsB, S.On(SettingRecords) ? NoJump : RecordsBJump, 2);
  HostWriteAt(Exe, EXECCsFuel, S.On(SettingCCsFuel) ? &JumpAlways : &JumpIfEqual, 1);

  uint8_t PitSpeed[2];
  PutU16(PitSpeed, static_cast<uint16_t>((GetI16(S.Entry(SettingPitSpeed)) - 1) * 324 + 716));
  HostWriteAt(Exe, EXEPitSpeed, PitSpeed, 2);

  HostWriteAt(Exe, EXESpeedLimit, S.On(SettingSpeedLimit) ? &JumpAlways : &JumpIfEqual, 1);
  HostWriteAt(Exe, EXEPlayersWeight, S.Entry(SettingPlayersWeight), 2);
  HostWriteAt(Exe, EXECCsWeight, S.Entry(SettingCCsWeight), 2);

  uint8_t Laps[MaxLapsCount];
  for (int k = 0; k < MaxLapsCount; ++k)
    Laps[k] = *S.LowByte(SettingMaxLaps + k);
  const int32_t LapTable = EXEMaxLaps[Version];
  HostWriteAt(Exe, LapTable, Laps, MaxLapsCount);
  for (int k = 0; k < MaxLapsCount; ++k)
    HostWriteAt(Exe, LapTable + MaxLapsSecondCopy + MaxLapsSecondStride * k, Laps + k, 1);
}
} // namespace

int HandleGameSettings(std::FILE *SaveFile, std::FILE *CarSet, int EXEFile) {
  // The block is found anew through the directory, whatever the handle's position.
  CarSetDirectory Directory;
  if (!ReadCarSetDirectory(CarSet, CarSetVersion, &Directory)) return 0;
  const CarSetSpan Span = LocateGameSettings(Directory);
  if (Span.Length != GameSettingsLength || !SpanInside(Directory, Span)) return 0;
  Settings S;
  if (HostReadAt(CarSet, Span.First, S.Block, sizeof S.Block) != sizeof S.Block) return 0;

  if (EXEFile)
    PatchExe(SaveFile, S);
  else
    HostWriteAt(SaveFile, SAVSettings, S.LowByte(SettingSaveFileByte), 1);
  return 1;
}
