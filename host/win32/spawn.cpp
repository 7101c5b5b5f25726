// spawn.cpp - running the converter on Windows
#include "host/spawn.h"

#include <climits>
#include <windows.h>

#include "host/argv.h"
#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"
#include "host/win32/interrupts.h"
#include "host/win32/wide.h"

static HANDLE InheritableStdHandle(DWORD Which) {
  const HANDLE Handle = GetStdHandle(Which);
  if (Handle && Handle != INVALID_HANDLE_VALUE)
    SetHandleInformation(Handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return Handle;
}

int HostSpawnProgram(const std::string &Found, const std::vector<std::string> &Args) {
  // Windows counts the line in UTF-16 units; the quotes that keep an argument with a space whole
  // count toward the limit.
  std::wstring Line = HostUtf16(HostWindowsCommandLine(Args));
  if (Line.size() + 1 > HostWindowsCommandLineLimit) return -1;

  if (Found.empty()) return -1;
  // The full path in the working directory: CreateProcess then searches nowhere. It may lie
  // deeper than MAX_PATH.
  const std::wstring Program = HostFullSystemPath(Found);
  if (Program.empty()) return -1;

  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = InheritableStdHandle(STD_INPUT_HANDLE);
  Startup.hStdOutput = InheritableStdHandle(STD_OUTPUT_HANDLE);
  Startup.hStdError = InheritableStdHandle(STD_ERROR_HANDLE);
  // Argument zero is empty, as on a POSIX host: the line starts with the first argument's space.
  PROCESS_INFORMATION Child = {};
  if (HostInterrupted() || !CreateProcessW(Program.c_str(), Line.data(), nullptr, nullptr, TRUE, 0,
                                           nullptr, nullptr, &Startup, &Child))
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
