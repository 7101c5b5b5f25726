// capture.h - running a program and reading what it writes, line by line, as it writes it
#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs the program file Program (a path, never looked up on the search path) with Args (argument
// zero is Program), standard input the null device, its standard output and standard error both
// into one pipe; OnLine gets each line as it comes, without its line end. Waits for it. The
// exit code (0 to 255), -1 when it could not be started or did not exit normally.
int HostRunCapturing(const std::string &Program, const std::vector<std::string> &Args,
                     const std::function<void(const std::string &Line)> &OnLine);
