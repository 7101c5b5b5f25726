// settings.cpp - the game settings patch: the car set's settings block into the game files
#include "carset/layout.h"
#include "game/offsets.h"
#include "game/patch.h"
#include "game/values.h"
#include "game/writes.h"
#include "host/bytes.h"
#include "host/file.h"

// Only says where the bytes go; SettingBytes decides what they are, so From plus Count must stay
// inside the Length it gives for the same n. Version indexes EXEMaxLaps directly and must be a
// detected version, not -1.
SettingPlaces ExeSettingPlaces(int16_t Version, int n) {
  const auto One = [](int32_t At, int Count) { return SettingPlaces{1, {{At, 0, Count}, {}}}; };
  if (n >= SettingDriverAids && n < SettingDriverAids + DriverAidCount)
    return One(EXEDriverAids + n - SettingDriverAids, 1);
  if (n >= SettingMaxLaps) {
    // Both copies of the lap table take the entry's byte.
    const int k = n - SettingMaxLaps;
    const int32_t LapTable = EXEMaxLaps[Version];
    // The first copy holds its entries side by side, the second MaxLapsSecondStride apart: k = 3
    // goes to LapTable + 3 and to LapTable + MaxLapsSecondCopy + 3 * MaxLapsSecondStride.
    return {2,
            {{LapTable + k, 0, 1}, {LapTable + MaxLapsSecondCopy + MaxLapsSecondStride * k, 0, 1}}};
  }
  switch (n) {
  case SettingRacePower:
    return One(EXERacePower, 2);
  case SettingRacePowerSecond:
    return One(EXERacePower + EXERacePowerSecond, 2);
  case SettingRandomPower:
    return One(EXERandomPower, 5);
  case SettingDamage:
    return One(EXEDamage, 2);
  case SettingDamageSecond: // right behind the first, with its half
    // An entry of 1000 puts 1000 and then 500 into these four bytes.
    return One(EXEDamage + 2, 4);
  case SettingRecords:
    // With the entry at zero, SettingBytes gives 72 38 72 5C: the first pair goes to EXERecordsA,
    // the second to EXERecordsB.
    return {2, {{EXERecordsA, 0, 2}, {EXERecordsB, 2, 2}}};
  case SettingCCsFuel:
    return One(EXECCsFuel, 1);
  case SettingPitSpeed:
    return One(EXEPitSpeed, 2);
  case SettingSpeedLimit:
    return One(EXESpeedLimit, 1);
  case SettingPlayersWeight:
    return One(EXEPlayersWeight, 2);
  case SettingCCsWeight:
    return One(EXECCsWeight, 2);
  default: // the save file's byte
    // A Count of 0 makes the loop in HandleGameSettings gather nothing for GP2.EXE.
    return {};
  }
}

void HandleGameSettings(GameFile &GameFile, int16_t Version, const uint8_t *Block, int EXEFile) {
  if (EXEFile) {
    for (int n = 0; n < GameSettingCount; ++n) {
      const SettingWrite W = SettingBytes(Block, n);
      const SettingPlaces Places = ExeSettingPlaces(Version, n);
      for (int p = 0; p < Places.Count; ++p)
        GameWriteAt(GameFile, Places.At[p].Offset, W.Bytes + Places.At[p].From,
                    static_cast<size_t>(Places.At[p].Count));
    }
  } else
    GameWriteAt(GameFile, SAVSettings, SettingBytes(Block, SettingSaveFileByte).Bytes, 1);
}
