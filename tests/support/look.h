// look.h - test support for the read-only commands: car sets with names, and their outputs
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "support/carset_fixture.h"

// One command line of a table of refusals: the car set written as SET.GP2, the arguments after
// the command, and what standard error must say.
struct LookCase {
  const char *Name;
  std::vector<uint8_t> CarSet;
  std::vector<std::string> Args;
  std::string Stderr;
};

// Puts Text into a name record, NULs after it (none when it fills the record).
template <size_t N> void SetName(std::array<uint8_t, N> &Record, const std::string &Text) {
  Record.fill(0);
  std::memcpy(Record.data(), Text.data(), Text.size() < N ? Text.size() : N);
}

// A recipe from Seed whose first teams and drivers carry invented names of every kind: plain
// text, text filling the record with no NUL, code page 437 letters, and bytes that are not text.
inline CarSetRecipe NamedRecipe(uint32_t Seed, uint16_t Form, bool Tyres = true) {
  CarSetRecipe Recipe = MakeCarSetRecipe(Seed, Form, Tyres);
  CarSetData &D = Recipe.Data;
  SetName(D.TeamRecordA[0], "Harrowby");
  SetName(D.TeamRecordB[0], "Corvane");
  SetName(D.TeamRecordA[1], "Kestrel Motor"); // 13 bytes, no NUL
  SetName(D.TeamRecordB[1], "Ostrin");
  SetName(D.Drivers[0], "Tomas Vell");
  SetName(D.Drivers[1], "R. J\x84rvelin"); // CP437 a-umlaut
  SetName(D.Drivers[2], "Nils Okarsund\x01");
  SetName(D.Drivers[3], "");
  return Recipe;
}
