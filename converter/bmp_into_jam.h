// bmp_into_jam.h - writing a picture's pixels into a JAM's local palette tables and canvas
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/jam_file.h"

// Pixels: global palette indices, 256 x File.Height, top row first. The canvas becomes the
// picture; each texture with local tables gets the distinct indices of its rectangle, in
// ascending order, as table 0 (the rest 0), their darker shades as tables 1 to 3, and its
// pixels become slot numbers. Header and records stay as they are. 0 with Reason, File
// untouched, when a texture holds more colours than its tables or two overlapping textures
// would need different values for a shared pixel.
int WriteBmpIntoJam(Jam &File, const std::vector<uint8_t> &Pixels, std::string &Reason);
