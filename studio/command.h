// command.h - velmora --studio [<folder>...] [--port N] [--no-browser]
#pragma once

#include "commands/arguments.h"

// Serves the Studio on this machine until an interrupt; the exit status, 0 after a clean end.
int CommandStudio(const CommandArguments &Arguments);
