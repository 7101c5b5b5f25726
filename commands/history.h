// history.h - velmora --history <GP2 directory> and velmora --status <GP2 directory>
#pragma once

#include "commands/arguments.h"

// The runs recorded in VELMORA.BAK, newest first, on standard output; the exit status.
int CommandHistory(const CommandArguments &Arguments);
// What is installed in the game directory and whether its files still match; the exit status.
int CommandStatus(const CommandArguments &Arguments);
