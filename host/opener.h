// opener.h - a file of the program's own shown in the program the desktop opens it with, and the
// private folder such files are kept in
#pragma once

#include <string>

// Opens Path with the desktop's default program for its kind (xdg-open; ShellExecuteW on
// Windows), or with Program when it is not "" (run with Path as its one argument). The path is
// an argument, never part of a command line a shell reads. Does not wait for the program. 1
// when the request was handed over, 0 otherwise.
int HostOpenWith(const std::string &Path, const std::string &Program);

// Makes a new folder that only this user can enter, in the user's runtime folder
// ($XDG_RUNTIME_DIR, else $TMPDIR, else /tmp; the user's temporary folder on Windows), named
// after Prefix. 0 with Why when none can be made.
int HostMakePrivateFolder(const std::string &Prefix, std::string &Path, std::string &Why);
