// extract.h - velmora --extract <Car Set> <folder> [--fix-greens] [--force]
#pragma once

#include "commands/arguments.h"

// Writes the car set's pictures as BMPs, its data as CARSET.TOML and a copy of it as SOURCE.GP2
// into a new or empty folder; the exit status, 0 when all was written.
int CommandExtract(const CommandArguments &Arguments);
