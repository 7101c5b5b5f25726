// patch.h - the data patch: team, driver and settings data into GP2.EXE and F1GSTATE.SAV
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Patches the game files in szGame from the car set szFileName as the option flags ask, or only
// reads the car set's directory when neither data nor settings are asked for. 1 on success,
// 0 on failure; ends the program when the game version is not recognised.
int PatchGameFiles(const std::string &szFileName, const std::string &szGame);

// What the data steps work on: the game files (SAVFile null when there is none) and the car
// set, positioned at the first byte of the step's first section.
struct PatchContext {
  std::FILE *EXEFile = nullptr;
  std::FILE *SAVFile = nullptr;
  std::FILE *CarSet = nullptr;
  int16_t Version = 0;
};

// Sections 1-9: team records, power, failure, nose cones, colours, pit positions. Leaves the car
// set at CarNumberA. 0 when a read of the car set came up short; nothing more is written then.
int PatchTeamData(const PatchContext &Context);
// Sections 10-19: car numbers and their flags, driver records and values. 0 as above.
int PatchDriverData(const PatchContext &Context);
// The game settings block: into GP2.EXE when EXEFile is non-zero, else its one byte into the
// save file. Finds the block through the car set's directory. 0, having written nothing, when
// the block cannot be read whole.
int HandleGameSettings(std::FILE *SaveFile, std::FILE *CarSet, int EXEFile);
