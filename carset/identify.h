// identify.h - which form of car set a file is, and whether it is intact
#pragma once

#include <cstdint>
#include <string>

// 160 or 120 for an intact car set of that form; 0 after printing why the file cannot be used.
uint16_t CheckAndGetCarSetVersion(const std::string &szFileName);
