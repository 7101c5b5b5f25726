// capture.cpp - running a program with its output read back through a pipe, on Windows
#include "host/capture.h"

#include <windows.h>

#include "host/argv.h"
#include "host/spawn.h"
#include "host/win32/handle.h"
#include "host/win32/wide.h"

int HostRunCapturing(const std::string &Program, const std::vector<std::string> &Args,
                     const std::function<void(const std::string &Line)> &OnLine) {
  // Argument zero is empty, as HostSpawnFromWorkDir gives it: the line starts with the first
  // argument's space.
  const std::vector<std::string> Rest(Args.empty() ? Args.begin() : Args.begin() + 1, Args.end());
  std::wstring Line = HostUtf16(HostWindowsCommandLine(Rest));
  if (Line.size() + 1 > HostWindowsCommandLineLimit) return -1;
  const std::wstring Path = HostFullSystemPath(Program);
  if (Path.empty()) return -1;

  SECURITY_ATTRIBUTES Inherit = {};
  Inherit.nLength = sizeof Inherit;
  Inherit.bInheritHandle = TRUE;
  HANDLE ReadEnd = nullptr, WriteEnd = nullptr;
  if (!CreatePipe(&ReadEnd, &WriteEnd, &Inherit, 0)) return -1;
  HandlePtr Reader(ReadEnd), Writer(WriteEnd);
  SetHandleInformation(ReadEnd, HANDLE_FLAG_INHERIT, 0);
  HandlePtr Null(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit,
                             OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = Null.get();
  Startup.hStdOutput = WriteEnd;
  Startup.hStdError = WriteEnd;
  PROCESS_INFORMATION Child = {};
  // A group of its own: a Ctrl-C on the console ends this program's wait, not the child's work,
  // which this program lets finish.
  if (!CreateProcessW(Path.c_str(), Line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                      nullptr, nullptr, &Startup, &Child))
    return -1;
  CloseHandle(Child.hThread);
  HandlePtr Process(Child.hProcess);
  Writer.reset();

  std::string Pending;
  char Buffer[4096];
  DWORD Got = 0;
  while (ReadFile(ReadEnd, Buffer, sizeof Buffer, &Got, nullptr) && Got > 0) {
    Pending.append(Buffer, Got);
    size_t Start = 0;
    for (size_t End; (End = Pending.find('\n', Start)) != std::string::npos; Start = End + 1) {
      size_t Stop = End;
      if (Stop > Start && Pending[Stop - 1] == '\r') --Stop;
      OnLine(Pending.substr(Start, Stop - Start));
    }
    Pending.erase(0, Start);
  }
  if (!Pending.empty()) OnLine(Pending);
  WaitForSingleObject(Child.hProcess, INFINITE);
  DWORD Code = 1;
  if (!GetExitCodeProcess(Child.hProcess, &Code)) return -1;
  return Code <= 255 ? static_cast<int>(Code) : -1;
}
