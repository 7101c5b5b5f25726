// version.h - which of the seven language versions of GP2.EXE is installed
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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
// Where the language codes and the version strings of every row lie in GP2.EXE, together.
constexpr int64_t VersionBytesFirst() {
  int64_t First = GameVersions[0].Offset;
  for (const GameVersionRow &Row : GameVersions)
    First = std::min<int64_t>(First, Row.Offset - Row.BeginOffset);
  return First;
}
constexpr int64_t VersionBytesEnd() {
  int64_t End = 0;
  for (const GameVersionRow &Row : GameVersions)
    End =
        std::max<int64_t>({End, Row.Offset + 2, Row.Offset - Row.BeginOffset + Row.VersionLength});
  return End;
}
// The same told from GP2.EXE's bytes in memory, Length of them from its offset From (those of
// VersionBytesFirst to VersionBytesEnd, or fewer where the file ends): the index, with the
// version string up to its first NUL; -1 when no row's code matches.
int GameVersionOfBytes(const uint8_t *Bytes, int64_t From, size_t Length,
                       std::string *VersionString);
