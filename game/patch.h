// patch.h - the data patch: team, driver and settings data into GP2.EXE and F1GSTATE.SAV
#pragma once

#include <cstdint>

#include "backup/run.h"
#include "game/writes.h"

// Returned when the game version is not recognised: the run ends with the usage.
inline constexpr int PatchVersionUnknown = -1;

// Patches the game files in Run.szGame from the car set as the options ask, or only checks the
// car set's directory when neither data nor settings are asked for. 1 on success, 0 on
// failure, PatchVersionUnknown after the detection's message.
int PatchGameFiles(InstallRun &Run);

// What the data steps work on: the game files (SAVFile null when there is none) and the car
// set's data sections, found whole inside it.
struct PatchContext {
  GameFile *EXEFile = nullptr;
  GameFile *SAVFile = nullptr;
  const uint8_t *Sections = nullptr;
  int16_t Version = 0;
  int FixGreens = 0;
};

// Sections 1-9: team records, power, failure, nose cones, colours, pit positions.
int PatchTeamData(const PatchContext &Context);
// Sections 10-19: car numbers and their flags, driver records and values. 0 when a byte that
// a top-bit flag changes cannot be read.
int PatchDriverData(const PatchContext &Context);
// Where settings entry n's bytes (its SettingBytes) go in GP2.EXE: Count places, each Count
// bytes from byte From of the entry's bytes. None for the save file's byte.
struct SettingPlace {
  int32_t Offset = 0;
  int From = 0, Count = 0;
};
struct SettingPlaces {
  int Count = 0;
  SettingPlace At[2];
};
SettingPlaces ExeSettingPlaces(int16_t Version, int n);
// The game settings block: into GP2.EXE when EXEFile is non-zero, else its one byte into the
// save file.
void HandleGameSettings(GameFile &GameFile, int16_t Version, const uint8_t *Block, int EXEFile);
