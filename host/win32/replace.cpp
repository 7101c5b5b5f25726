// replace.cpp - replacing a file on Windows: a new file moved over the old one
#include "host/replace.h"

#include <atomic>
#include <memory>
#include <string>
#include <windows.h>

#include "host/folder_parts.h"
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

} // namespace

int HostReplaceFile(const std::string &Path, const std::vector<uint8_t> &Bytes,
                    std::string &Reason) {
  const InterruptsHeld Held;
  return HostReplaceByName(Path, Bytes, Reason);
}
