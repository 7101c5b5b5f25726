// argv.h - a program's command line as the host splits it
#pragma once

#include <string>
#include <vector>

// The program's arguments, argument zero first. A POSIX host hands them over split already;
// on Windows they are split from the command line itself by the Windows rules, so that an
// argument quoted by the caller arrives whole and nothing is expanded.
std::vector<std::string> HostArguments(int argc, char **argv);
// Pointers to Args' texts for a main-style entry point, with the closing null; valid while Args
// is neither changed nor destroyed.
std::vector<char *> HostArgvOf(std::vector<std::string> &Args);

// A Windows command line: each argument after one space, an argument that holds a space, a
// tab or a quote (or is empty) quoted so that the Windows rules give it back whole.
std::string HostWindowsCommandLine(const std::vector<std::string> &Args);
// Splits a Windows command line by the rules of the C runtime: argument zero ends at the first
// space or tab outside quotes, and takes no backslash escapes; in the others 2n backslashes
// before a quote give n and the quote opens or closes, 2n+1 give n and a literal quote, and
// "" inside quotes gives one quote.
std::vector<std::string> HostSplitWindowsCommandLine(const std::string &CommandLine);
