// settings.cpp - the game settings patch: the car set's settings block into the game files
#include <algorithm>

#include "carset/layout.h"
#include "game/offsets.h"
#include "game/patch.h"
#include "game/values.h"
#include "game/writes.h"
#include "host/bytes.h"
#include "host/file.h"
#include "report/globals.h"

namespace {
// Each entry's bytes at its place, in the order of the block.
void PatchExe(std::FILE *Exe, const uint8_t *Block) {
  const auto Write = [Exe, Block](int32_t At, int n) {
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

int HandleGameSettings(std::FILE *SaveFile, std::FILE *CarSet, int EXEFile) {
  // The block is found anew through the directory, whatever the handle's position.
  CarSetDirectory Directory;
  if (!ReadCarSetDirectory(CarSet, CarSetVersion, &Directory)) return 0;
  const CarSetSpan Span = LocateGameSettings(Directory);
  if (Span.Length != GameSettingsLength || !SpanInside(Directory, Span)) return 0;
  uint8_t Block[GameSettingsLength];
  if (HostReadAt(CarSet, Span.First, Block, sizeof Block) != sizeof Block) return 0;

  if (EXEFile)
    PatchExe(SaveFile, Block);
  else
    GameWriteAt(SaveFile, SAVSettings, SettingBytes(Block, SettingSaveFileByte).Bytes, 1);
  return 1;
}
