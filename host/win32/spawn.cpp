// spawn.cpp - running the converter on Windows
#include "host/spawn.h"

#include <climits>
#include <windows.h>

#include "host/argv.h"
#include "host/file.h"
#include "host/signals.h"
#include "host/win32/interrupts.h"

static HANDLE InheritableStdHandle(DWORD Which) {
  const HANDLE Handle = GetStdHandle(Which);
  if (Handle && Handle != INVALID_HANDLE_VALUE)
    SetHandleInformation(Handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return Handle;
}

int HostSpawnFromWorkDir(const std::string &BareName, const std::vector<std::string> &Args) {
  // The quotes that keep an argument with a space whole count toward the limit.
  const std::string Tail = HostWindowsCommandLine(Args);
  if (Tail.size() + 1 > HostWindowsCommandLineLimit) return -1;

  std::string Found;
  for (const char *Extension : {"", ".COM", ".EXE"})
    if (Found.empty() && HostIsRegularFile(BareName + Extension)) Found = BareName + Extension;
  if (Found.empty()) return -1;
  // The full path in the working directory: CreateProcess then searches nowhere.
  char Program[MAX_PATH];
  const DWORD Length = GetFullPathNameA(Found.c_str(), MAX_PATH, Program, nullptr);
  if (Length == 0 || Length >= MAX_PATH) return -1;

  STARTUPINFOA Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = InheritableStdHandle(STD_INPUT_HANDLE);
  Startup.hStdOutput = InheritableStdHandle(STD_OUTPUT_HANDLE);
  Startup.hStdError = InheritableStdHandle(STD_ERROR_HANDLE);
  // Argument zero is empty, as on a POSIX host: the line starts with the first argument's space.
  std::string Line = Tail;
  PROCESS_INFORMATION Child = {};
  if (HostInterrupted() || !CreateProcessA(Program, Line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                           nullptr, &Startup, &Child))
    return -1;
  CloseHandle(Child.hThread);
  // A Ctrl-C reaches the converter on the same console; wait for it to end either way.
  WaitForSingleObject(Child.hProcess, INFINITE);
  DWORD Code = 1;
  if (!GetExitCodeProcess(Child.hProcess, &Code)) Code = 1;
  CloseHandle(Child.hProcess);
  // Ended by the Ctrl-C that reached this program too, whose handler may still be on its way.
  if (Code == STATUS_CONTROL_C_EXIT) HostNoteInterrupt();
  // An exception code (a crash) lies beyond int and is given as 255.
  return Code == 0 ? 0 : Code <= INT_MAX ? static_cast<int>(Code) : 255;
}
