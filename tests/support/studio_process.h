// studio_process.h - test support: velmora --studio as a process of its own, as a user starts it
// (POSIX)
#pragma once

#include <string>

// A running velmora --studio, ended (SIGTERM, then waited for) when this goes.
struct StudioProcess {
  int Child = -1;
  int Port = 0; // 0 when it printed no address
  std::string Token;
  StudioProcess() = default;
  ~StudioProcess();
  StudioProcess(const StudioProcess &) = delete;
  StudioProcess &operator=(const StudioProcess &) = delete;
};

// Starts Program --studio Folder --no-browser, with at most FileLimit open files when it is
// above 0, and reads the address it prints.
void StartStudioProcess(const std::string &Program, const std::string &Folder, int FileLimit,
                        StudioProcess &Process);
