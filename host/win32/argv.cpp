// argv.cpp - the command line on Windows: split from the process's own command line
#include "host/argv.h"

#include <windows.h>

std::vector<std::string> HostArguments(int, char **) {
  // The runtime's split could expand wildcards or follow older quoting rules; this one is the
  // same as the quoting velmora gives the converter.
  return HostSplitWindowsCommandLine(GetCommandLineA());
}
