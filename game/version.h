// version.h - which of the seven language versions of GP2.EXE is installed
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/writes.h"
#include "report/report.h"

// Game version indexes; every per-version table has its entries in this order.
enum GameVersionIndex {
  VersionUK,
  VersionIT,
  VersionES,
  VersionNE,
  VersionFR,
  VersionUS,
  VersionDE,
  VersionCount
};

struct GameVersionRow {
  const char *szVersionString; // the two-letter language code
  int32_t Offset;              // where the code stands in GP2.EXE
  uint8_t BeginOffset;         // how far before the code the version string begins
  uint8_t VersionLength;       // bytes of the version string
};

inline constexpr std::array<GameVersionRow, VersionCount> GameVersions = {{
    {"UK", 5671742, 0, 23},
    {"IT", 5674339, 9, 23},
    {"ES", 5675468, 11, 23},
    {"NE", 5673613, 0, 23},
    {"FR", 5674997, 8, 22},
    {"US", 5671741, 0, 23},
    {"DE", 5674543, 0, 21},
}};

// The version strings' first and last bytes, as the game's files hold them.
static_assert(GameVersions[VersionIT].Offset - GameVersions[VersionIT].BeginOffset == 5674330);
static_assert(GameVersions[VersionES].Offset - GameVersions[VersionES].BeginOffset == 5675457);
static_assert(GameVersions[VersionFR].Offset - GameVersions[VersionFR].BeginOffset == 5674989);
static_assert(GameVersions[VersionFR].Offset - GameVersions[VersionFR].BeginOffset +
                  GameVersions[VersionFR].VersionLength - 1 ==
              5675010);
static_assert(GameVersions[VersionDE].Offset + GameVersions[VersionDE].VersionLength - 1 ==
              5674563);
static_assert(GameVersions[VersionUK].Offset - GameVersions[VersionUS].Offset == 1);

// The index of the installed version, having printed the game's version string; -1 after
// printing why it cannot be told.
int GetGameVersion(const std::string &szEXE, Reporter &Report);
// The same for GP2.EXE as Exe holds it.
int GameVersionOf(const GameFile &Exe, Reporter &Report);
// The same, saying nothing: the index with the version string up to its first NUL, or -1.
int GameVersionAndString(const GameFile &Exe, std::string *VersionString);
