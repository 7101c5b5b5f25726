// extract.h - velmora --extract <Car Set> <folder> [--fix-greens] [--force]
#pragma once

#include <functional>
#include <string>

#include "commands/result.h"

struct ExtractRequest {
  std::string CarSet;
  std::string Folder; // new, or an empty folder
  int FixGreens = 0;
  int Force = 0; // take a damaged car set as it is
  // Asked before each file; once it says 1 the folder is left as it was found.
  std::function<int()> Cancelled = [] { return 0; };
};

struct ExtractResult {
  CommandResult Done;
};

// Writes the car set's pictures as BMPs, its data as CARSET.TOML and a copy of it as SOURCE.GP2
// into the folder: all of them, or none.
ExtractResult Extract(const ExtractRequest &Request, Reporter &Report);
