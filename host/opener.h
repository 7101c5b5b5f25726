// opener.h - a file of the program's own shown in the program the desktop opens it with
#pragma once

#include <string>

// Opens Path with the desktop's default program for its kind (xdg-open; ShellExecuteW on
// Windows), or with Program when it is not "" (run with Path as its one argument). The path is
// an argument, never part of a command line a shell reads. Does not wait for the program. 1
// when the request was handed over, 0 otherwise.
int HostOpenWith(const std::string &Path, const std::string &Program);
