// restore.h - velmora --restore <GP2 directory> and --restore-original <GP2 directory>
#pragma once

#include "commands/arguments.h"

// Puts back the game files from VELMORA.BAK, every copy checked before the first is written;
// the exit status.
int CommandRestore(const CommandArguments &Arguments);
int CommandRestoreOriginal(const CommandArguments &Arguments);
