// shade.h - the darker colours of a texture's local palette tables 1 to 3
#pragma once

#include <cstdint>

// The entry of table Step (1 to 3) for the table-0 entry Index: its colour less 5 x Step in
// each channel, matched to the nearest of global indices 0 to 191 (integer part of the RGB
// distance, lowest index on a tie); Index itself when a channel would go below 0.
uint8_t DarkerShade(uint8_t Index, int Step);
