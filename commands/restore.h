// restore.h - velmora --restore <GP2 directory> and --restore-original <GP2 directory>
#pragma once

// Puts back the game files from VELMORA.BAK, every copy checked before the first is written;
// the exit status.
int CommandRestore(int argc, char **argv);
int CommandRestoreOriginal(int argc, char **argv);
