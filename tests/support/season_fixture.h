// season_fixture.h - test support: a car set that reads as a real season (invented teams,
// engines and drivers, painted liveries, helmets and tyres), for the sample and for tests that
// want readable names
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/carset_fixture.h"

// One team of the season: its names as UTF-8, and its colours as palette index ramps.
struct SeasonTeam {
  const char *Name;   // at most 12 code page 437 characters, as --pack takes them
  const char *Engine; // the same
  std::array<const char *, 2> Drivers;
  std::array<uint8_t, 2> Numbers;
  uint8_t BodyFirst, BodyCount;     // the body's shades, dark to light
  uint8_t StripeFirst, StripeCount; // the stripe's
  uint8_t Accent;                   // pinstripes and the drivers' helmet bands
  uint16_t Power;                   // race power as the game counts it
};

// The 14 teams in slot order; the reserve drivers of slots 28 to 39.
extern const std::array<SeasonTeam, 14> SeasonTeams;
extern const std::array<const char *, 12> SeasonReserves;

// The name as code page 437 bytes in the record, NULs after it; throws when a character is
// not in code page 437 or the name leaves no NUL in the record.
void SetSeasonName(uint8_t *Record, size_t Length, const std::string &Utf8);

// The season: every field and picture as above, the bytes the program never reads (and the
// filler between sections) from the seed, as MakeCarSetRecipe gives them.
CarSetRecipe MakeSeasonRecipe(uint32_t Seed, uint16_t Form = 160, bool Tyres = true,
                              bool Settings = true);
