// spawn.cpp - running the converter on Windows
#include "host/spawn.h"

#include <climits>
#include <cstring>
#include <windows.h>

#include "host/argv.h"
#include "host/bytes.h"
#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"
#include "host/win32/handle.h"
#include "host/win32/interrupts.h"
#include "host/win32/wide.h"

static HANDLE InheritableStdHandle(DWORD Which) {
  const HANDLE Handle = GetStdHandle(Which);
  if (Handle && Handle != INVALID_HANDLE_VALUE)
    SetHandleInformation(Handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return Handle;
}

int HostCanRun(const std::string &Path, std::string *Why) {
  // The DOS program's head and the Windows one's: "MZ", then at 0x3C where "PE\0\0" stands,
  // followed by the machine.
  uint8_t Head[1024] = {};
  const FilePtr File = HostOpen(Path, "rb");
  const size_t Got = File ? HostReadAt(File.get(), 0, Head, sizeof Head) : 0;
  if (Got < 0x40 || Head[0] != 'M' || Head[1] != 'Z') {
    *Why = "it is not a Windows program";
    return 0;
  }
  const uint32_t At = GetU32(Head + 0x3C);
  if (At > Got - 6 || std::memcmp(Head + At, "PE\0\0", 4) != 0) {
    *Why = "it is a DOS program, not a Windows one";
    return 0;
  }
  const uint16_t Machine = GetU16(Head + At + 4);
  if (Machine != 0x8664 && Machine != 0x14C) {
    *Why = "it is a Windows program for another processor";
    return 0;
  }
  return 1;
}

int HostSpawnProgram(const std::string &Found, const std::vector<std::string> &Args,
                     std::string *Why) {
  std::string Ignored;
  if (!Why) Why = &Ignored;
  // Windows counts the line in UTF-16 units; the quotes that keep an argument with a space whole
  // count toward the limit.
  std::wstring Line = HostUtf16(HostWindowsCommandLine(Args));
  if (Line.size() + 1 > HostWindowsCommandLineLimit) {
    *Why = "its command line is longer than Windows takes";
    return -1;
  }

  if (Found.empty()) {
    *Why = "no converter was found";
    return -1;
  }
  // The full path in the working directory: CreateProcess then searches nowhere. It may lie
  // deeper than MAX_PATH.
  const std::wstring Program = HostFullSystemPath(Found);
  if (Program.empty()) {
    *Why = "its full path cannot be made";
    return -1;
  }

  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = InheritableStdHandle(STD_INPUT_HANDLE);
  Startup.hStdOutput = InheritableStdHandle(STD_OUTPUT_HANDLE);
  Startup.hStdError = InheritableStdHandle(STD_ERROR_HANDLE);
  // Argument zero is empty, as on a POSIX host: the line starts with the first argument's space.
  PROCESS_INFORMATION Child = {};
  if (HostInterrupted()) {
    *Why = "an interrupt came first";
    return -1;
  }
  // The converter ends with this program, also when it is ended outright: a job that kills what
  // it holds once its last handle, this program's, closes. Started suspended so that it is in
  // the job before it runs; a system that refuses the job still runs it.
  HandlePtr Job(CreateJobObjectW(nullptr, nullptr));
  if (Job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits = {};
    Limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(Job.get(), JobObjectExtendedLimitInformation, &Limits,
                                 sizeof Limits))
      Job.reset();
  }
  // Wine, when loaded, now and then refuses a start with ERROR_INTERNAL_ERROR although nothing
  // is wrong with the program: no process was made, so the start is tried again, a few times.
  BOOL Started = FALSE;
  DWORD Error = 0;
  for (int Try = 0; Try < 5 && !Started; ++Try) {
    if (Try > 0) Sleep(20u << Try);
    Started = CreateProcessW(Program.c_str(), Line.data(), nullptr, nullptr, TRUE,
                             Job ? CREATE_SUSPENDED : 0, nullptr, nullptr, &Startup, &Child);
    Error = Started ? 0 : GetLastError();
    if (Error != ERROR_INTERNAL_ERROR) break;
  }
  if (!Started) {
    *Why = LastErrorReason("it did not start", Error);
    return -1;
  }
  if (Job) {
    AssignProcessToJobObject(Job.get(), Child.hProcess);
    ResumeThread(Child.hThread);
  }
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
