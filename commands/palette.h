// palette.h - velmora --palette <file> [--force]
#pragma once

#include <string>

#include "commands/result.h"

struct PaletteRequest {
  std::string Out; // its extension chooses the format
  int Force = 0;   // replace an existing file
};

struct PaletteResult {
  CommandResult Done;
};

// Writes the game palette for paint programs in the format the file's extension names.
PaletteResult Palette(const PaletteRequest &Request, Reporter &Report);
