// restore.h - velmora --restore <GP2 directory> and --restore-original <GP2 directory>
#pragma once

#include <string>

// Undoes the newest run recorded in VELMORA.BAK, every file checked before the first is
// written; the exit status.
int CommandRestore(int argc, char **argv);
// Puts back the files as they were before velmora first changed them; the exit status.
int CommandRestoreOriginal(int argc, char **argv);

// The one operand of a command that takes the GP2 directory; 0 after its usage line on
// standard error.
int GameOperand(int argc, char **argv, const char *Command, std::string &Game);
