// spawn.h - running a child program from the working directory and waiting for it
#pragma once

#include <string>
#include <vector>

// The longest command line that Windows gives a started program, in characters with the closing
// null: its arguments, each after one space and quoted where needed. A POSIX host has no limit
// of its own beyond the system's room for arguments.
inline constexpr size_t HostWindowsCommandLineLimit = 32767;

// The converter's file: BareName, or BareName.COM, BareName.EXE in that order, each matched
// ignoring ASCII case, the first that is a regular file; looked for in the working directory,
// then in the directory that holds the running program, never on the search path. The path
// found (with a directory part), "" when neither place has one.
// A file of that name that cannot run here (HostCanRun) is passed over, and named with why in
// PassedOver when given.
std::string HostFindProgram(const std::string &BareName,
                            std::vector<std::string> *PassedOver = nullptr);
// 1 when the regular file Path is a program this host can start: on Windows a 32- or 64-bit
// Windows program (a DOS one has no PE head), elsewhere an executable file. 0 with Why.
int HostCanRun(const std::string &Path, std::string *Why);

// Runs Program, a path that HostFindProgram found, without a shell: argument zero an empty
// text, then Args; the environment and the working directory are inherited. Waits for it. -1
// when it cannot be started (an empty path, not runnable, command line too long, an interrupt
// pending); otherwise 0 when it exited normally with code 0 and non-zero when not.
// Why, when given, says why a -1 did not start it.
int HostSpawnProgram(const std::string &Program, const std::vector<std::string> &Args,
                     std::string *Why = nullptr);
