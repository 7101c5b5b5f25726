// replace.cpp - replacing a file on Windows: a new file moved over the old one
#include "host/replace.h"

#include <atomic>
#include <memory>
#include <string>
#include <windows.h>

#include "host/win32/handle.h"
#include "host/win32/interrupts.h"
#include "host/win32/wide.h"

int HostIsWritableFile(const std::string &Path) {
  const std::wstring Name = HostSystemPath(Path);
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES ||
      (Attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return 0;
  const HANDLE File = CreateFileW(Name.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(File);
  return 1;
}

namespace {
std::atomic<int> Replacing{0};
std::atomic<int> Pending{0};

// Ahead of the default handler, which ends the process at once: while a replacement is under
// way the event waits, and the process ends as soon as the new file is in place or removed.
BOOL WINAPI HoldForTheReplace(DWORD) {
  // A program that catches interrupts stops at its own safe points, and says so itself.
  if (HostCatchingInterrupts()) return FALSE;
  Pending = 1;
  // Either this sees the replacement over, or the replacement sees the event pending.
  if (!Replacing) return FALSE;
  for (;;)
    Sleep(INFINITE);
}

struct InterruptsHeld {
  InterruptsHeld() {
    static const BOOL Installed = SetConsoleCtrlHandler(HoldForTheReplace, TRUE);
    (void)Installed;
    Replacing = 1;
  }
  ~InterruptsHeld() {
    Replacing = 0;
    if (Pending) ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  InterruptsHeld(const InterruptsHeld &) = delete;
  InterruptsHeld &operator=(const InterruptsHeld &) = delete;
};

// Creates a new, empty file beside Target under a name nobody else uses.
HandlePtr CreateBeside(const std::string &Target, std::string &TempPath) {
  static unsigned Counter = 0;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    TempPath = Target + ".velmora-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(Counter++);
    const HANDLE File = CreateFileW(HostSystemPath(TempPath).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File != INVALID_HANDLE_VALUE) return HandlePtr(File);
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

} // namespace

int HostReplaceFile(const std::string &Path, const std::vector<uint8_t> &Bytes,
                    std::string &Reason) {
  const InterruptsHeld Held;
  const std::wstring Name = HostSystemPath(Path);
  const DWORD OldAttributes = GetFileAttributesW(Name.c_str());
  const int Exists = OldAttributes != INVALID_FILE_ATTRIBUTES;
  if (Exists && !HostIsWritableFile(Path)) {
    Reason = "not writable (it is read-only or its permissions forbid writing)";
    return 0;
  }
  std::string TempPath;
  HandlePtr File = CreateBeside(Path, TempPath);
  if (!File) {
    Reason = LastErrorReason("cannot write a new file beside it", GetLastError());
    return 0;
  }
  DWORD Error = 0;
  if (!HostWriteAllTo(File.get(), Bytes) || !FlushFileBuffers(File.get()))
    Error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
  File.reset();
  const std::wstring TempName = HostSystemPath(TempPath);
  // The old file's attributes (hidden, archive...) go to the new one.
  if (!Error && Exists) SetFileAttributesW(TempName.c_str(), OldAttributes);
  if (!Error && !MoveFileExW(TempName.c_str(), Name.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Error = GetLastError();
  if (Error) {
    Reason = LastErrorReason("cannot write", Error);
    DeleteFileW(TempName.c_str());
    return 0;
  }
  return 1;
}
