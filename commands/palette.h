// palette.h - velmora --palette <file> [--force]
#pragma once

#include "commands/arguments.h"

// Writes the game palette for paint programs in the format the file's extension names; the
// exit status.
int CommandPalette(const CommandArguments &Arguments);
