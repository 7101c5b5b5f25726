// changes.h - what the data patch changes in the game, in words: the values it writes, read
// back from the game files at the places it writes them, before and after, old -> new
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/writes.h"

// Count bytes of a game file from Offset into Bytes; 0 when they cannot all be read.
using GameBytes = std::function<int(int64_t Offset, uint8_t *Bytes, size_t Count)>;

// One value that differs, for people: what it is, and the game's value before and after.
struct GameChange {
  std::string What; // "Team 3 (BENETTON) name", "Driver 7 name", "Setting RacePower"...
  std::string Old, New;
};

// The values the data patch writes, as game version Version holds them in GP2.EXE and (where
// Save is given) F1GSTATE.SAV: team and engine names, car numbers, powers, driver names and the
// settings. A value that cannot be read is "(unreadable)".
struct GameValues {
  std::vector<std::pair<std::string, std::string>> Fields; // what, value; in a fixed order
  std::vector<std::vector<uint8_t>> Raw;                   // each field's bytes, to compare
};
GameValues ReadGameValues(int16_t Version, const GameBytes &Exe, const GameBytes *Save);

// The fields whose bytes differ between Old and New (read for the same version), in order.
std::vector<GameChange> GameChanges(const GameValues &Old, const GameValues &New);

// "  <What>: <Old> -> <New>\n" for each change, after a line that says what follows; "" for
// none.
std::string GameChangeLines(const std::vector<GameChange> &Changes);

// The changes that the writes gathered in Exe and Save (null: none) make to the files as they
// are.
std::vector<GameChange> GatheredGameChanges(int16_t Version, const GameFile &Exe,
                                            const GameFile *Save);
