// restore.h - velmora --restore <GP2 directory> and --restore-original <GP2 directory>
#pragma once

#include "commands/arguments.h"

// Undoes the newest run recorded in VELMORA.BAK, every file checked before the first is
// written; the exit status.
int CommandRestore(const CommandArguments &Arguments);
// Puts back the files as they were before velmora first changed them; the exit status.
int CommandRestoreOriginal(const CommandArguments &Arguments);
