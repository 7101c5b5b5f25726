// run.h - the install run on the command line: the option letters, the run, the exit status
#pragma once

#include "report/report.h"

// Sets the option flags from every argument, the positional ones included.
void ScanOptions(int argc, char **argv, InstallOptions *Options);

// Runs the install that the command line asks for, with the modifiers already in Options; the
// exit status: 0 when everything requested was patched, 1 otherwise. An interrupt ends the
// process as interrupted once the run has stopped at a safe point.
int RunVelmora(int argc, char **argv, InstallOptions Options);
