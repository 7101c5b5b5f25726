// history.h - velmora --history <GP2 directory> and velmora --status <GP2 directory>
#pragma once

// The runs recorded in VELMORA.BAK, newest first, on standard output; the exit status.
int CommandHistory(int argc, char **argv);
// What is installed in the game directory and whether its files still match; the exit status.
int CommandStatus(int argc, char **argv);
