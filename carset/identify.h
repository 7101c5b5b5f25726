// identify.h - whether a car set read is one the install takes
#pragma once

#include <cstdint>
#include <string>

#include "carset/carset.h"

// 160 or 120 for an intact car set of that form; 0 with Message holding why the file cannot be
// used (the read's own lines, or "%s - File is Damaged!").
uint16_t CheckAndGetCarSetVersion(const CarSet &Set, CarSetReadResult Read, std::string *Message);
