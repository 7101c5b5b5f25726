// expected_image.cpp - test support: the expected game files of an export
#include "support/expected_image.h"

#include <algorithm>
#include <cstddef>

namespace {
// Shifts from the UK offsets, in version order UK, IT, ES, NE, FR, US, DE.
constexpr int32_t Shift[7] = {0, 52, 84, 48, 48, 0, 112};
// The pit crew colours move by their own amounts: Italian and Spanish sit 12 bytes further on than
// in Shift (64 against 52, 96 against 84), while the other five versions agree with it. Using
// Shift for them would hit the wrong bytes in just those two versions.
constexpr int32_t PitCrewShift[7] = {0, 64, 96, 48, 48, 0, 112};

// UK offsets of the data tables.
constexpr int32_t UKDrivers = 1950330, UKRPower = 1931284, UKQPower = 1931244, UKFail = 1931644,
                  UKQGrip = 1931324, UKGRange = 1931484, UKNumber = 1950190, UKCockpit = 1950230,
                  UKPitCrew = 1992076, UKPitPos = 1954095, UKDZero = 1951847, UKMaxLaps = 1951848;
// Used without a shift, so the same offset serves all seven versions.
constexpr int32_t NoseCone = 1238451;
// Save offsets do not depend on the version. The tables touch each other: 20 pairs of number
// bytes, 20 cockpits of 3, the 40-byte number table, 40 driver records of 24, then the team
// records, so an index that runs over lands in the next table.
constexpr int32_t SaveNumber = 14322, SaveCockpit = 14362, SaveNumberTable = 14422,
                  SaveDrivers = 14462, SaveTeamsA = 15422, SaveTeamsB = 15682, SaveSettings = 647;

// These settings offsets are also used unshifted in every version; only the lap tables at
// UKMaxLaps take the shift.
constexpr int32_t DriverAids = 1224468, RacePower = 678552, RandomPower = 678669, Damage = 1240952,
                  RecordsA = 1029530, RecordsB = 1078954, CCsFuel = 937730, PitSpeed = 1280068,
                  SpeedLimit = 596851, PlayersWeight = 1282248, CCsWeight = 1282252;

// What the green fix makes of the indices 104 to 123.
constexpr uint8_t FirstGreens[20] = {217, 218, 219, 220, 220, 221, 222, 223, 224, 224,
                                     225, 226, 227, 228, 228, 229, 230, 231, 232, 233};

// The checked at() makes an offset outside the file throw instead of writing past the buffer; a
// negative offset turns into a huge index and throws too.
void Put(std::vector<uint8_t> &File, int64_t At, uint8_t Byte) {
  File.at(static_cast<size_t>(At)) = Byte;
}
// Stores the low byte first whatever the host's byte order, so 0x3872 becomes 72 38.
void Put16(std::vector<uint8_t> &File, int64_t At, uint16_t Value) {
  Put(File, At, static_cast<uint8_t>(Value));
  Put(File, At + 1, static_cast<uint8_t>(Value >> 8));
}

// The fix comes before the cap, so its results are capped as well: with the fix 104 becomes 217
// and then 216, and 194 becomes 214 and stays. Without it 104 stays 104.
uint8_t Colour(uint8_t Index, bool FixGreens) {
  const uint8_t Fixed = FixGreens ? ExpectedGreenFix(Index) : Index;
  return std::min<uint8_t>(Fixed, 216);
}

bool WritesSettings(const CarSetRecipe &Recipe, const ExpectedRun &Run) {
  return Run.Settings && Recipe.Form == 160 && Recipe.Settings;
}
} // namespace

// Indices 104 to 123 go through the table, where some neighbours share a result (107 and 108 both
// give 220); 194 to 213 move up by 20, to 214 to 233. The result is not capped here, Colour does
// that.
uint8_t ExpectedGreenFix(uint8_t Index) {
  if (Index >= 104 && Index <= 123) return FirstGreens[Index - 104];
  if (Index >= 194 && Index <= 213) return static_cast<uint8_t>(Index + 20);
  return Index;
}

// Overlays the export on the given bytes and leaves the rest alone. The tests on Last follow the
// numbering of LastSection, and the statements run in an order where later sections may change
// bytes of earlier ones, as the flags do with the car numbers. Run.Version must be 0 to 6, since
// it indexes the shift tables unchecked.
void ApplyExpectedExe(std::vector<uint8_t> &Exe, const CarSetRecipe &Recipe,
                      const ExpectedRun &Run) {
  const int32_t s = Shift[Run.Version];
  const CarSetData &D = Recipe.Data;
  // Without data Last is 0, which turns off every numbered section at once.
  const int Last = Run.Data ? Run.LastSection : 0;
  // Not tied to LastSection: this byte has its own switch, so a run cut short before section 1 can
  // still have written it.
  if (Run.Data && Run.WritesDriverZero) Put(Exe, UKDZero + s, D.DriverZero ? 0xFF : 0xFE);
  // The car set holds 20 teams but only the first 14 are exported; the room of the other six keeps
  // its old bytes.
  for (int i = 0; i < 14; ++i) {
    for (int k = 0; k < 13; ++k) {
      // The team records follow the driver records: 960 is 40 records of 24 bytes, and 1220 is 20
      // records of 13 bytes after that.
      if (Last >= 1) Put(Exe, UKDrivers + s + 960 + 13 * i + k, D.TeamRecordA[i][k]);
      if (Last >= 2) Put(Exe, UKDrivers + s + 1220 + 13 * i + k, D.TeamRecordB[i][k]);
    }
    // The sum is cut to 16 bits, so a large power wraps: 40000 + 32817 = 72817 is stored as 7281.
    if (Last >= 3) Put16(Exe, UKRPower + s + 2 * i, static_cast<uint16_t>(D.RPower[i] + 32817));
    if (Last >= 4) Put16(Exe, UKQPower + s + 2 * i, static_cast<uint16_t>(D.QPower[i] + 32817));
    if (Last >= 5) Put16(Exe, UKFail + s + 2 * i, D.Fail[i]);
    if (Last >= 6) {
      // Each team has two bytes, 53 apart: the first is 2 for a nose cone of 0 and otherwise 0,
      // the second holds the value itself.
      Put(Exe, NoseCone + 4 * i, D.NoseCone[i] == 0 ? 2 : 0);
      Put(Exe, NoseCone + 4 * i + 53, D.NoseCone[i]);
    }
    for (int k = 0; k < 3 && Last >= 7; ++k)
      Put(Exe, UKCockpit + s + 3 * i + k, Colour(D.Cockpit[i][k], Run.FixGreens));
    for (int k = 0; k < 16 && Last >= 8; ++k)
      Put(Exe, UKPitCrew + PitCrewShift[Run.Version] + 16 * i + k,
          Colour(D.PitCrew[i][k], Run.FixGreens));
    if (Last >= 9) Put(Exe, UKPitPos + s + i, static_cast<uint8_t>(D.PitPos[i] + 1));
  }
  // In the executable this table stays cleared; only the save gets it filled again from the car
  // numbers.
  for (int k = 0; k < 40 && Last >= 9; ++k)
    Put(Exe, UKDrivers + s - 40 + k, 0);
  for (int i = 0; i < 14; ++i) {
    const int32_t First = UKNumber + s + 2 * i;
    if (Last >= 10) Put(Exe, First, D.CarNumberA[i]);
    if (Last >= 11) Put(Exe, First + 1, D.CarNumberB[i]);
    // The flags work on the number bytes just stored, zero before top bit, so a car with both ends
    // up as 128. A number 5 with only the top bit flag becomes 133.
    if (Last >= 12 && D.ZeroFlagA[i]) Put(Exe, First, 0);
    if (Last >= 13 && D.ZeroFlagB[i]) Put(Exe, First + 1, 0);
    if (Last >= 14 && D.TopBitFlagA[i]) Put(Exe, First, static_cast<uint8_t>(Exe[First] + 128));
    if (Last >= 15 && D.TopBitFlagB[i])
      Put(Exe, First + 1, static_cast<uint8_t>(Exe[First + 1] + 128));
  }
  for (int j = 0; j < 40; ++j) {
    for (int k = 0; k < 24 && Last >= 16; ++k)
      Put(Exe, UKDrivers + s + 24 * j + k, D.Drivers[j][k]);
    // Each driver has two words here with B first, so A goes to the second one.
    if (Last >= 17) Put16(Exe, UKQGrip + s + 4 * j + 2, D.QGripA[j]);
    if (Last >= 18) Put16(Exe, UKQGrip + s + 4 * j, D.QGripB[j]);
    // Only the first word of each four bytes is written; the other two bytes must keep their old
    // content.
    if (Last >= 19) Put16(Exe, UKGRange + s + 4 * j, D.GRange[j]);
  }
  // The settings do not depend on Last, so they are expected even when the data is switched off or
  // cut short.
  if (WritesSettings(Recipe, Run)) {
    const auto &G = Recipe.GameSettings;
    auto Low = [&](int n) { return static_cast<uint8_t>(G[n]); };
    auto Word = [&](int n) { return static_cast<uint16_t>(G[n]); };
    for (int k = 0; k < 5; ++k)
      Put(Exe, DriverAids + k, Low(k));
    Put16(Exe, RacePower, Word(5));
    Put16(Exe, RacePower + 7, Word(6));
    const uint8_t Call[5] = {0xE8, 0x49, 0xFF, 0xFF, 0xFF};
    // Both choices fill the same five bytes, so switching back and forth leaves nothing of the
    // other behind.
    for (int k = 0; k < 5; ++k)
      Put(Exe, RandomPower + k, G[7] ? Call[k] : 0x90);
    Put16(Exe, Damage, Word(8));
    Put16(Exe, Damage + 2, Word(9));
    // The half is taken of the unsigned word: 7 gives 3, but -2 is 65534 and gives 32767.
    Put16(Exe, Damage + 4, static_cast<uint16_t>(Word(9) / 2));
    Put16(Exe, RecordsA, G[11] ? 0x9090 : 0x3872);
    Put16(Exe, RecordsB, G[11] ? 0x9090 : 0x5C72);
    Put(Exe, CCsFuel, G[12] ? 0xEB : 0x74);
    // Cut to 16 bits: 80 gives 26312, and from 202 on the result wraps.
    Put16(Exe, PitSpeed, static_cast<uint16_t>(G[13] * 324 + 392));
    Put(Exe, SpeedLimit, G[14] ? 0xEB : 0x74);
    Put16(Exe, PlayersWeight, Word(15));
    Put16(Exe, CCsWeight, Word(16));
    // The last 16 settings are stored twice, once as a plain table and once as single bytes 7
    // apart; both copies must agree.
    for (int k = 0; k < 16; ++k) {
      Put(Exe, UKMaxLaps + s + k, Low(17 + k));
      Put(Exe, UKMaxLaps + s + 1991 + 7 * k, Low(17 + k));
    }
  }
}

// The save takes only part of the export: team records, cockpits, car numbers, drivers and one
// setting. Run.Version plays no part.
void ApplyExpectedSave(std::vector<uint8_t> &Save, const CarSetRecipe &Recipe,
                       const ExpectedRun &Run) {
  const CarSetData &D = Recipe.Data;
  const int Last = Run.Data ? Run.LastSection : 0;
  for (int i = 0; i < 14; ++i) {
    for (int k = 0; k < 13; ++k) {
      if (Last >= 1) Put(Save, SaveTeamsA + 13 * i + k, D.TeamRecordA[i][k]);
      if (Last >= 2) Put(Save, SaveTeamsB + 13 * i + k, D.TeamRecordB[i][k]);
    }
    for (int k = 0; k < 3 && Last >= 7; ++k)
      Put(Save, SaveCockpit + 3 * i + k, Colour(D.Cockpit[i][k], Run.FixGreens));
  }
  // Cleared before the numbers are entered, so no entry of the old line-up survives.
  for (int k = 0; k < 40 && Last >= 9; ++k)
    Put(Save, SaveNumberTable + k, 0);
  // The number bytes, and the table from the numbers as read: all first cars, then all second.
  for (int i = 0; i < 14 && Last >= 10; ++i) {
    Put(Save, SaveNumber + 2 * i, D.CarNumberA[i]);
    // Entry N - 1 belongs to car number N and holds the car's position: team 3's first car with
    // number 7 puts 6 at offset 14428. With duplicate numbers the later write wins, so a second
    // car beats a first car.
    Put(Save, SaveNumberTable - 1 + D.CarNumberA[i], static_cast<uint8_t>(2 * i));
  }
  for (int i = 0; i < 14 && Last >= 11; ++i) {
    Put(Save, SaveNumber + 2 * i + 1, D.CarNumberB[i]);
    Put(Save, SaveNumberTable - 1 + D.CarNumberB[i], static_cast<uint8_t>(2 * i + 1));
  }
  // The flags come after the table is filled and change the number bytes only.
  for (int i = 0; i < 14; ++i) {
    const int32_t First = SaveNumber + 2 * i;
    if (Last >= 12 && D.ZeroFlagA[i]) Put(Save, First, 0);
    if (Last >= 13 && D.ZeroFlagB[i]) Put(Save, First + 1, 0);
    if (Last >= 14 && D.TopBitFlagA[i]) Put(Save, First, static_cast<uint8_t>(Save[First] + 128));
    if (Last >= 15 && D.TopBitFlagB[i])
      Put(Save, First + 1, static_cast<uint8_t>(Save[First + 1] + 128));
  }
  // Must follow the number table, because these records overwrite whatever a car number above 40
  // put there.
  for (int j = 0; j < 40 && Last >= 16; ++j)
    for (int k = 0; k < 24; ++k)
      Put(Save, SaveDrivers + 24 * j + k, D.Drivers[j][k]);
  if (WritesSettings(Recipe, Run))
    Put(Save, SaveSettings, static_cast<uint8_t>(Recipe.GameSettings[10]));
  // Has to stay last, since the trailer must match all bytes written above.
  RenewTrailer(Save);
}

namespace {
// Ranges may overlap, as a byte is only ever set to 1; one that leaves the file throws.
void Allow(std::vector<uint8_t> &Mask, int64_t First, int64_t Count) {
  for (int64_t i = First; i < First + Count; ++i)
    Mask.at(static_cast<size_t>(i)) = 1;
}
} // namespace

// Covers what any recipe could write in this version, so it must grow along with ApplyExpectedExe.
std::vector<uint8_t> ExpectedExeTargets(int Version, size_t Size) {
  std::vector<uint8_t> Mask(Size);
  const int32_t s = Shift[Version];
  Allow(Mask, UKNumber + s, 2 * 14);
  Allow(Mask, UKCockpit + s, 3 * 14);
  Allow(Mask, UKDrivers + s - 40, 40); // the car-number table, cleared
  Allow(Mask, UKDrivers + s, 24 * 40);
  Allow(Mask, UKDrivers + s + 960, 13 * 14);
  Allow(Mask, UKDrivers + s + 1220, 13 * 14);
  Allow(Mask, UKDZero + s, 1);
  Allow(Mask, UKRPower + s, 2 * 14);
  Allow(Mask, UKQPower + s, 2 * 14);
  Allow(Mask, UKFail + s, 2 * 14);
  Allow(Mask, UKQGrip + s, 4 * 40); // both halves
  // The second word of each driver stays 0 in the mask, so a write there counts as stray.
  for (int j = 0; j < 40; ++j)
    Allow(Mask, UKGRange + s + 4 * j, 2); // the first half only
  for (int i = 0; i < 14; ++i) {
    Allow(Mask, NoseCone + 4 * i, 1);
    Allow(Mask, NoseCone + 4 * i + 53, 1);
  }
  Allow(Mask, UKPitCrew + PitCrewShift[Version], 16 * 14);
  Allow(Mask, UKPitPos + s, 14);
  Allow(Mask, DriverAids, 5);
  Allow(Mask, RacePower, 2);
  Allow(Mask, RacePower + 7, 2);
  Allow(Mask, RandomPower, 5);
  Allow(Mask, Damage, 6);
  Allow(Mask, RecordsA, 2);
  Allow(Mask, RecordsB, 2);
  Allow(Mask, CCsFuel, 1);
  Allow(Mask, PitSpeed, 2);
  Allow(Mask, SpeedLimit, 1);
  Allow(Mask, PlayersWeight, 2);
  Allow(Mask, CCsWeight, 2);
  Allow(Mask, UKMaxLaps + s, 16);
  for (int k = 0; k < 16; ++k)
    Allow(Mask, UKMaxLaps + s + 1991 + 7 * k, 1);
  return Mask;
}

std::vector<uint8_t> ExpectedSaveTargets(size_t Size) {
  std::vector<uint8_t> Mask(Size);
  Allow(Mask, SaveNumber, 2 * 14);
  Allow(Mask, SaveCockpit, 3 * 14);
  // The car-number table, with the byte before it where car number 0 lands; numbers above 40
  // land in the driver records.
  Allow(Mask, SaveNumberTable - 1, 1 + 40);
  Allow(Mask, SaveDrivers, 24 * 40);
  Allow(Mask, SaveTeamsA, 13 * 14);
  Allow(Mask, SaveTeamsB, 13 * 14);
  Allow(Mask, SaveSettings, 1);
  Allow(Mask, static_cast<int64_t>(Size) - 4, 4); // the trailer
  return Mask;
}
