// identify.h - which form of car set a file is, and whether it is intact
#pragma once

#include <cstdint>
#include <string>

// 160 or 120 for an intact car set of that form; 0 after printing why the file cannot be used.
uint16_t CheckAndGetCarSetVersion(const std::string &szFileName);

// The form alone, 160 or 120, by the file's head; its trailer is not tested. 0 after printing
// why the file is not a car set ("File Not Found", "Not a supported Quillon Car Set").
uint16_t IdentifyCarSetForm(const std::string &szFileName);
