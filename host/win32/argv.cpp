// argv.cpp - the command line on Windows: split from the process's own command line
#include "host/argv.h"

#include <windows.h>

#include "host/win32/wide.h"

std::vector<std::string> HostArguments(int, char **) {
  // The runtime's split could expand wildcards or follow older quoting rules, and its text is
  // in the ANSI code page; this one is UTF-8 and the same as the quoting velmora gives the
  // converter. The quotes, spaces and backslashes it looks for are never part of a UTF-8
  // sequence.
  return HostSplitWindowsCommandLine(HostUtf8(GetCommandLineW()));
}
