// services.h - the run driver's services to the other subsystems
#pragma once

#include <cstdio>
#include <string>

// Prints the usage text on standard error.
void Usage();
// The same text on Stream.
void PrintUsage(std::FILE *Stream);
// Clears the screen and prints the banner.
void Banner();
// 1 when the path exists (a directory too), after giving it owner read and write permission;
// 0 when it does not, leaving it untouched.
int FileExists(const std::string &szFileName);
// "Couldn't Open <path>!"
void ErrorCouldntOpenFile(const std::string &szFile);
