// carset_fixture.h - test support: car sets of either form built from a seed
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/random.h"

// Everything the program reads from a car set, field by field.
struct CarSetData {
  uint8_t DriverZero = 0;
  std::array<std::array<uint8_t, 13>, 20> TeamRecordA{}, TeamRecordB{};
  std::array<uint16_t, 20> RPower{}, QPower{}, Fail{};
  std::array<uint8_t, 20> NoseCone{};
  std::array<std::array<uint8_t, 3>, 20> Cockpit{};
  std::array<std::array<uint8_t, 16>, 20> PitCrew{};
  std::array<uint8_t, 20> PitPos{}, CarNumberA{}, CarNumberB{};
  std::array<uint8_t, 20> ZeroFlagA{}, ZeroFlagB{}, TopBitFlagA{}, TopBitFlagB{};
  std::array<std::array<uint8_t, 24>, 40> Drivers{};
  std::array<uint16_t, 40> QGripA{}, QGripB{}, GRange{};
};

// The sections of a version 160 car set, for choosing their order in the file.
enum FixtureSection { FixCars, FixHelmet, FixTyres, FixData, FixSettings };

struct CarSetRecipe {
  uint16_t Form = 160;  // 120 or 160
  uint32_t Seed = 1;    // fills every byte that is not set below
  bool Tyres = true;    // carries the four tyre bitmaps
  bool Settings = true; // carries a game settings block (version 160 only)
  bool LowerCaseMagic = false;
  CarSetData Data;
  std::array<int16_t, 33> GameSettings{};
  std::array<std::vector<uint8_t>, 19> Pixels; // each bitmap's pixel bytes, rows as stored
  // Version 160: the order of the sections and the filler bytes before each of them.
  std::array<FixtureSection, 5> Order = {FixCars, FixHelmet, FixTyres, FixData, FixSettings};
  uint32_t Gap = 3;
};

// Where the sections of a built car set start (version 160: the directory's values).
struct CarSetPlacement {
  int64_t Cars = 0, Helmet = 0, Tyres = 0, DataArea = 0, Settings = 0;
  std::array<int64_t, 19> FirstPixel{};
  int64_t DataSections = 0; // first byte of the first data section
};

// A recipe whose every field, pixel and filler byte comes from the seed.
CarSetRecipe MakeCarSetRecipe(uint32_t Seed, uint16_t Form, bool Tyres = true,
                              bool Settings = true);
// The car set file, ending in a valid trailer.
std::vector<uint8_t> BuildCarSet(const CarSetRecipe &Recipe, CarSetPlacement *Placement = nullptr);
// Rewrites the last four bytes so that the trailer verifies again.
void RenewTrailer(std::vector<uint8_t> &File);
