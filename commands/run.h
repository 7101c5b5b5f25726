// run.h - the run driver: one pass from the command line to the exit status
#pragma once

// Runs the export that the command line asks for and ends the process with status 0 when
// everything requested was patched, 1 otherwise.
[[noreturn]] void RunVelmora(int argc, char **argv);

// Sets the option flags from every argument, the positional ones included.
void ScanOptions(int argc, char **argv);
