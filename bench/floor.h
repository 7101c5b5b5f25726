// floor.h - the floors: the least a whole export and a gp2jam call can do
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the file whole: one open, one fstat, one read. 1 on success, errno set otherwise.
int ReadAll(const std::string &Path, std::vector<uint8_t> &Bytes);

// From the directory that holds GP2JAM: reads the car set CarSetPath once, writes once into
// Game's GP2.EXE and F1GSTATE.SAV, and for each bitmap writes its BMP in one call, runs
// ./GP2JAM on it and the JAM under Game/GAMEJAMS, and deletes it. 1 on success; 0 with Reason
// at the first failure.
int ExportFloor(const std::string &CarSetPath, const std::string &Game, std::string &Reason);
