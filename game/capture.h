// capture.h - the data patch read back: the car set values whose install writes exactly the
// bytes a game holds, and each field whose bytes no car set value writes, named with them
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "carset/carset.h"
#include "game/changes.h"

// A field of the game whose bytes no car set value writes, as found.
struct UnmatchedField {
  std::string What; // "PitSpeed", "Team slot 3 (MCLAREN) Cockpit"
  std::string File; // "GP2.EXE" or "F1GSTATE.SAV"
  std::vector<uint8_t> Found;
  std::vector<std::pair<int64_t, int>> Spans; // where Found lies in File: offset, length
  int Setting = 0; // a game setting: the car set is then made without them
};

// "PitSpeed: GP2.EXE holds CC 03, which no car set value writes"
std::string UnmatchedLine(const UnmatchedField &Field);

struct CapturedData {
  // Team slots 14 to 19 empty; HasGameSettings 0 when any setting is unmatched.
  CarSetValues Values;
  std::vector<UnmatchedField> Unmatched; // in the order of the game's files
  int Read = 1; // 0 when a place the patch writes could not be read: nothing else is filled
};

// 1 when the install patches this F1GSTATE.SAV: its trailer verifies and it is long enough
// for every byte the patch writes there.
int SaveFileTakesPatch(const std::vector<uint8_t> &Save);

// The values of GP2.EXE of game version Version (as detected) and of the save file (null when
// the install would leave it alone), each turned back through the inverse of the install's
// step, then checked by running the data and settings patch on them in memory: every byte it
// would write must be the game's. Only the places the patch writes are read, in runs.
CapturedData CaptureGameData(int16_t Version, const GameBytes &Exe, const GameBytes *Save);
// A reader of the bytes of a file held whole, which must outlive it.
GameBytes GameBytesOf(const std::vector<uint8_t> &File);
// The same over the files' whole bytes.
CapturedData CaptureGameData(int16_t Version, const std::vector<uint8_t> &Exe,
                             const std::vector<uint8_t> *Save);
