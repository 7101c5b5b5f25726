// command.h - velmora --studio [<folder>...] [--port N] [--no-browser]
#pragma once

#include <string>

#include "commands/arguments.h"

// Serves the Studio on this machine until an interrupt; the exit status, 0 after a clean end.
int CommandStudio(const CommandArguments &Arguments);
// The Studio for a program started alone on a console of its own (from Explorer): on the folder
// of CarSet, which the page opens, or on the working directory when CarSet is "".
int StudioStartedAlone(const std::string &CarSet);
