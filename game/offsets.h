// offsets.h - where the data patch writes in GP2.EXE and F1GSTATE.SAV, per language version
#pragma once

#include <array>
#include <cstdint>

#include "carset/layout.h"
#include "game/version.h"

// A per-version table: one absolute GP2.EXE offset for each language version.
using VersionOffsets = std::array<int32_t, VersionCount>;

// ---- Team and driver data in GP2.EXE ------------------------------------------------------
// Entries in version order: UK, IT, ES, NE, FR, US, DE.
inline constexpr VersionOffsets EXEDrivers = {1950330, 1950382, 1950414, 1950378,
                                              1950378, 1950330, 1950442};
inline constexpr VersionOffsets EXERPower = {1931284, 1931336, 1931368, 1931332,
                                             1931332, 1931284, 1931396};
inline constexpr VersionOffsets EXEQPower = {1931244, 1931296, 1931328, 1931292,
                                             1931292, 1931244, 1931356};
inline constexpr VersionOffsets EXEFail = {1931644, 1931696, 1931728, 1931692,
                                           1931692, 1931644, 1931756};
inline constexpr VersionOffsets EXEQGrip = {1931324, 1931376, 1931408, 1931372,
                                            1931372, 1931324, 1931436};
inline constexpr VersionOffsets EXEGRange = {1931484, 1931536, 1931568, 1931532,
                                             1931532, 1931484, 1931596};
inline constexpr VersionOffsets EXENumber = {1950190, 1950242, 1950274, 1950238,
                                             1950238, 1950190, 1950302};
inline constexpr VersionOffsets EXECockpit = {1950230, 1950282, 1950314, 1950278,
                                              1950278, 1950230, 1950342};
inline constexpr VersionOffsets EXEPitCrew = {1992076, 1992140, 1992172, 1992124,
                                              1992124, 1992076, 1992188};
inline constexpr VersionOffsets EXEPitPos = {1954095, 1954147, 1954179, 1954143,
                                             1954143, 1954095, 1954207};
inline constexpr VersionOffsets EXEDZero = {1951847, 1951899, 1951931, 1951895,
                                            1951895, 1951847, 1951959};

// The same place in every version.
inline constexpr int32_t EXENoseCone = 1238451;
// The second byte of a slot's nose cone pair lies this far behind the first.
inline constexpr int32_t NoseConeSecondByte = 53;

// ---- Game settings in GP2.EXE ---------------------------------------------------------------

inline constexpr int32_t EXEDriverAids = 1224468;
inline constexpr int32_t EXERacePower = 678552;
inline constexpr int32_t EXERacePowerSecond =
    7; // the second race power lies this far behind the first
inline constexpr int32_t EXERandomPower = 678669;
inline constexpr int32_t EXEDamage = 1240952;
inline constexpr int32_t EXERecordsA = 1029530;
inline constexpr int32_t EXERecordsB = 1078954;
inline constexpr int32_t EXECCsFuel = 937730;
inline constexpr int32_t EXEPitSpeed = 1280068;
inline constexpr int32_t EXESpeedLimit = 596851;
inline constexpr int32_t EXEPlayersWeight = 1282248;
inline constexpr int32_t EXECCsWeight = 1282252;
inline constexpr VersionOffsets EXEMaxLaps = {1951848, 1951900, 1951932, 1951896,
                                              1951896, 1951848, 1951960};
// The lap table's second copy: one byte every 7, from 1991 bytes after the first copy.
inline constexpr int32_t MaxLapsSecondCopy = 1991;
inline constexpr int32_t MaxLapsSecondStride = 7;

// ---- F1GSTATE.SAV ---------------------------------------------------------------------------

inline constexpr int32_t SAVNumber = 14322;
inline constexpr int32_t SAVCockpit = 14362;
inline constexpr int32_t SAVDrivers = 14462;
inline constexpr int32_t SAVSettings = 647; // the one settings byte

// ---- The number block: GP2.EXE from EXENumber, the save file from SAVNumber ------------------

inline constexpr int32_t NumberBlockCockpit = 40;
inline constexpr int32_t NumberBlockTable = 100; // the car-number table, 40 bytes
inline constexpr int32_t NumberBlockDrivers = 140;
inline constexpr int32_t NumberBlockTeamA = 1100;
inline constexpr int32_t NumberBlockTeamB = 1360;
inline constexpr int32_t NumberBlockDZero = 1657;
inline constexpr int32_t DriverRecordLength = 24;
inline constexpr int32_t TeamRecordLength = 13;
inline constexpr int32_t CarNumberTableLength = 40;
// Team slots that reach the game files; the car set carries 20.
inline constexpr int GameTeams = 14;
inline constexpr int GameDrivers = 40;

// Past the last byte the patch may write into the save file: team record B of slot 13. A save
// file whose covered data ends sooner would grow.
inline constexpr int32_t SAVPatchEnd = SAVNumber + NumberBlockTeamB + GameTeams * TeamRecordLength;
static_assert(SAVPatchEnd > SAVSettings);

// ---- The power block, GP2.EXE from EXEQPower -------------------------------------------------

inline constexpr int32_t PowerBlockRPower = 40;
inline constexpr int32_t PowerBlockQGrip = 80;
inline constexpr int32_t PowerBlockGRange = 240;
inline constexpr int32_t PowerBlockFail = 400;
inline constexpr int32_t DriverValueLength = 4; // QGrip and GRange entries

// ---- The relations every table must keep ----------------------------------------------------

// US shares the UK offsets and NE the FR offsets; the others are shifted from UK.
constexpr bool ShiftedFromUK(const VersionOffsets &Table, int32_t IT, int32_t ES) {
  const int32_t UK = Table[VersionUK];
  return Table[VersionUS] == UK && Table[VersionIT] == UK + IT && Table[VersionES] == UK + ES &&
         Table[VersionNE] == UK + 48 && Table[VersionFR] == UK + 48 && Table[VersionDE] == UK + 112;
}
constexpr bool ShiftedFromUK(const VersionOffsets &Table) {
  return ShiftedFromUK(Table, 52, 84);
}
static_assert(ShiftedFromUK(EXEDrivers) && ShiftedFromUK(EXERPower) && ShiftedFromUK(EXEQPower));
static_assert(ShiftedFromUK(EXEFail) && ShiftedFromUK(EXEQGrip) && ShiftedFromUK(EXEGRange));
static_assert(ShiftedFromUK(EXENumber) && ShiftedFromUK(EXECockpit) && ShiftedFromUK(EXEPitPos));
static_assert(ShiftedFromUK(EXEDZero) && ShiftedFromUK(EXEMaxLaps));
static_assert(ShiftedFromUK(EXEPitCrew, 64, 96));

// Every entry of Table is Base's entry plus Distance.
constexpr bool Follows(const VersionOffsets &Table, const VersionOffsets &Base, int32_t Distance) {
  for (int v = 0; v < VersionCount; ++v)
    if (Table[v] != Base[v] + Distance) return false;
  return true;
}
static_assert(Follows(EXECockpit, EXENumber, NumberBlockCockpit));
static_assert(Follows(EXEDrivers, EXENumber, NumberBlockDrivers));
static_assert(Follows(EXEDZero, EXENumber, NumberBlockDZero));
static_assert(SAVCockpit == SAVNumber + NumberBlockCockpit);
static_assert(SAVDrivers == SAVNumber + NumberBlockDrivers);
static_assert(NumberBlockTable + CarNumberTableLength == NumberBlockDrivers);
static_assert(NumberBlockDrivers + GameDrivers * DriverRecordLength == NumberBlockTeamA);
static_assert(NumberBlockTeamA + 20 * TeamRecordLength == NumberBlockTeamB);

static_assert(Follows(EXERPower, EXEQPower, PowerBlockRPower));
static_assert(Follows(EXEQGrip, EXEQPower, PowerBlockQGrip));
static_assert(Follows(EXEGRange, EXEQPower, PowerBlockGRange));
static_assert(Follows(EXEFail, EXEQPower, PowerBlockFail));
static_assert(PowerBlockQGrip + GameDrivers * DriverValueLength == PowerBlockGRange);

static_assert(Follows(EXEMaxLaps, EXEDZero, 1));
// The second copy's last byte, as the game's files hold it (UK).
static_assert(EXEMaxLaps[VersionUK] + MaxLapsSecondCopy +
                  MaxLapsSecondStride * (MaxLapsCount - 1) ==
              1953944);
