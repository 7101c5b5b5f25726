// capture_command.h - velmora --capture on the command line
#pragma once

#include "commands/arguments.h"

// velmora --capture <GP2 directory> <Car Set> [--force]: the request from the arguments, the
// capture's messages on standard error; the exit status.
int CommandCapture(const CommandArguments &Arguments);
