// install_fixture.h - test support: a synthetic GP2 installation (not the game's own files)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int64_t FixtureExeSize = 5'900'000;
inline constexpr int64_t FixtureSaveSize = 20'000;

// The fixture's names of the 19 JAM files, in bitmap order.
extern const std::array<const char *, 19> FixtureJamNames;
// The two-letter codes in version order UK, IT, ES, NE, FR, US, DE.
extern const std::array<const char *, 7> FixtureVersionCodes;

struct InstallRecipe {
  int Version = 0; // 0-6; the language code and version string go where it keeps them
  uint32_t Seed = 1;
  bool Save = true;            // write F1GSTATE.SAV
  bool Jams = true;            // write GAMEJAMS with the 19 JAM files
  bool LowerCaseNames = false; // gp2.exe, f1gstate.sav, gamejams/williams.jam, as copied from a CD
  bool LowerCaseCode = false;  // the language code in lower case
  int64_t ExeSize = FixtureExeSize;
  int64_t SaveSize = FixtureSaveSize;
};

// The version string that BuildGameExe puts into a file of that version.
std::string FixtureVersionString(int Version);
// A patterned GP2.EXE of the given version and size.
std::vector<uint8_t> BuildGameExe(int Version, uint32_t Seed, int64_t Size = FixtureExeSize,
                                  bool LowerCaseCode = false);
// A patterned F1GSTATE.SAV ending in a valid trailer.
std::vector<uint8_t> BuildSaveFile(uint32_t Seed, int64_t Size = FixtureSaveSize);
// Writes the installation into Dir (which must exist).
void BuildInstallation(const std::string &Dir, const InstallRecipe &Recipe);
