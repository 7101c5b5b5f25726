// settings.cpp - the game settings patch: the car set's settings block into the game files
#include <algorithm>

#include "carset/layout.h"
#include "game/offsets.h"
#include "game/patch.h"
#include "game/values.h"
#include "game/writes.h"
#include "host/bytes.h"
#include "host/file.h"

namespace {
// Each entry's bytes at its place, in the order of the block.
void PatchExe(GameFile &Exe, int16_t Version, const uint8_t *Block) {
  const auto Write = [&Exe, Block](int32_t At, int n) {
    const SettingWrite W = SettingBytes(Block, n);
    GameWriteAt(Exe, At, W.Bytes, static_cast<size_t>(W.Length));
  };
  for (int k = 0; k < DriverAidCount; ++k)
    Write(EXEDriverAids + k, SettingDriverAids + k);
  Write(EXERacePower, SettingRacePower);
  Write(EXERacePower + EXERacePowerSecond, SettingRacePowerSecond);
  Write(EXERandomPower, SettingRandomPower);

  // Entry 8, then entry 9 and its half: six bytes in a row.
  uint8_t Damage[6];
  const SettingWrite First = SettingBytes(Block, SettingDamage);
  const SettingWrite Second = SettingBytes(Block, SettingDamageSecond);
  static_assert(sizeof Damage == 2 + 4);
  std::copy(First.Bytes, First.Bytes + 2, Damage);
  std::copy(Second.Bytes, Second.Bytes + 4, Damage + 2);
  GameWriteAt(Exe, EXEDamage, Damage, sizeof Damage);

  const SettingWrite Records = SettingBytes(Block, SettingRecords);
  GameWriteAt(Exe, EXERecordsA, Records.Bytes, 2);
  GameWriteAt(Exe, EXERecordsB, Records.Bytes + 2, 2);
  Write(EXECCsFuel, SettingCCsFuel);
  Write(EXEPitSpeed, SettingPitSpeed);
  Write(EXESpeedLimit, SettingSpeedLimit);
  Write(EXEPlayersWeight, SettingPlayersWeight);
  Write(EXECCsWeight, SettingCCsWeight);

  uint8_t Laps[MaxLapsCount];
  for (int k = 0; k < MaxLapsCount; ++k)
    Laps[k] = SettingBytes(Block, SettingMaxLaps + k).Bytes[0];
  const int32_t LapTable = EXEMaxLaps[Version];
  GameWriteAt(Exe, LapTable, Laps, MaxLapsCount);
  for (int k = 0; k < MaxLapsCount; ++k)
    GameWriteAt(Exe, LapTable + MaxLapsSecondCopy + MaxLapsSecondStride * k, Laps + k, 1);
}
} // namespace

void HandleGameSettings(GameFile &GameFile, int16_t Version, const uint8_t *Block, int EXEFile) {
  if (EXEFile)
    PatchExe(GameFile, Version, Block);
  else
    GameWriteAt(GameFile, SAVSettings, SettingBytes(Block, SettingSaveFileByte).Bytes, 1);
}
