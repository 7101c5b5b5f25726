// store_commands.h - the store's commands on the command line: --restore, --restore-original,
// --history and --status, each the function of commands/ with the standard streams
#pragma once

#include "commands/arguments.h"

// Undoes the newest run recorded in VELMORA.BAK; the exit status.
int CommandRestore(const CommandArguments &Arguments);
// Puts back the files as they were before velmora first changed them; the exit status.
int CommandRestoreOriginal(const CommandArguments &Arguments);
// The runs recorded in VELMORA.BAK, newest first, on standard output; the exit status.
int CommandHistory(const CommandArguments &Arguments);
// What is installed in the game directory and whether its files still match; the exit status.
int CommandStatus(const CommandArguments &Arguments);
