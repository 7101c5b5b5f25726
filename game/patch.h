// patch.h - the data patch: team, driver and settings data into GP2.EXE and F1GSTATE.SAV
#pragma once

#include <string>

// Patches the game files in szGame from the car set szFileName as the option flags ask, or only
// reads the car set's directory when neither data nor settings are asked for. 1 on success,
// 0 on failure; ends the program when the game version is not recognised.
int PatchGameFiles(const std::string &szFileName, const std::string &szGame);
