// expected_image.h - test support: the game files as an export should leave them, worked out
// on their own (the offsets are typed in here again on purpose)
#pragma once

#include <cstdint>
#include <vector>

#include "support/carset_fixture.h"

struct ExpectedRun {
  int Version = 0; // 0-6: UK, IT, ES, NE, FR, US, DE
  bool Data = true;
  bool Settings = true; // settings asked for; written only from a version 160 set that has them
  bool FixGreens = false;
  // For a patch cut short by a read: sections after LastSection (1-19) are not applied, and
  // the driver step's clearing of the car-number tables only once it has begun (after 9).
  int LastSection = 19;
  bool WritesDriverZero = true;
};

// Applies the export of the car set described by Recipe to the bytes of GP2.EXE.
void ApplyExpectedExe(std::vector<uint8_t> &Exe, const CarSetRecipe &Recipe,
                      const ExpectedRun &Run);
// The same for F1GSTATE.SAV, ending with its renewed trailer.
void ApplyExpectedSave(std::vector<uint8_t> &Save, const CarSetRecipe &Recipe,
                       const ExpectedRun &Run);
// The green palette fix of one index, from its own table.
uint8_t ExpectedGreenFix(uint8_t Index);
// Every byte that an export may write into a GP2.EXE of Version and Size bytes (1) and every
// other byte (0).
std::vector<uint8_t> ExpectedExeTargets(int Version, size_t Size);
// The same for an F1GSTATE.SAV of Size bytes.
std::vector<uint8_t> ExpectedSaveTargets(size_t Size);
