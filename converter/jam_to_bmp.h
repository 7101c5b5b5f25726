// jam_to_bmp.h - a JAM's artwork as global palette indices
#pragma once

#include <cstdint>
#include <vector>

#include "converter/jam_file.h"

// The canvas, 256 x File.Height, top row first, in global palette indices: inside a texture
// with local tables a pixel becomes table 0's entry for it, every other pixel stays as it is.
std::vector<uint8_t> JamPixels(const Jam &File);
