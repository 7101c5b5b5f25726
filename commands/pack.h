// pack.h - velmora --pack <folder> <Car Set> [--force] [--dither]
#pragma once

#include "commands/arguments.h"

// Builds a car set from a folder laid out as --extract writes it: over SOURCE.GP2 when the
// folder has one, otherwise a fresh version 160 car set. The exit status, 0 when it was written.
int CommandPack(const CommandArguments &Arguments);
