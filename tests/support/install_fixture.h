// install_fixture.h - test support: a synthetic GP2 installation (not the game's own files)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The size of each language version's GP2.EXE, in version order UK, IT, ES, NE, FR, US, DE.
inline constexpr std::array<int64_t, 7> FixtureExeSizes = {
    5'702'937, 5'706'553, 5'707'881, 5'705'385, 5'707'369, 5'702'937, 5'707'113};
inline constexpr int64_t FixtureSaveSize = 20'000;

// The fixture's names of the 19 JAM files, in bitmap order.
extern const std::array<const char *, 19> FixtureJamNames;
// The two-letter codes in version order UK, IT, ES, NE, FR, US, DE.
extern const std::array<const char *, 7> FixtureVersionCodes;

struct InstallRecipe {
  int Version = 0; // 0-6; the language code and version string go where it keeps them
  uint32_t Seed = 1;
  bool Save = true;             // write F1GSTATE.SAV
  bool Jams = true;             // write GAMEJAMS with the 19 JAM files
  bool LowerCaseNames = false;  // gp2.exe, f1gstate.sav, gamejams/williams.jam, as copied from a CD
  bool SwappedCaseCode = false; // the language code's two letters in the other case
  int64_t ExeSize = -1;         // -1: the version's own size
  int64_t SaveSize = FixtureSaveSize;
};

// The game's own version string of that version, as its GP2.EXE holds it (FR and ES in code
// page 850), and as velmora prints it; with SwappedCaseCode as BuildGameExe writes it then.
std::string FixtureVersionString(int Version, bool SwappedCaseCode = false);
// A patterned GP2.EXE of the given version (-1: none) holding the version string and its NUL;
// Size -1 is the version's own size (the UK size for none).
std::vector<uint8_t> BuildGameExe(int Version, uint32_t Seed, int64_t Size = -1,
                                  bool SwappedCaseCode = false);
// A patterned F1GSTATE.SAV ending in a valid trailer.
std::vector<uint8_t> BuildSaveFile(uint32_t Seed, int64_t Size = FixtureSaveSize);
// Writes the installation into Dir (which must exist).
void BuildInstallation(const std::string &Dir, const InstallRecipe &Recipe);
