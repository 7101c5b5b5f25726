// resolve.cpp - where a path leads on Windows: the final path of the file it opens
#include "host/resolve.h"

#include <windows.h>

#include "host/win32/handle.h"
#include "host/win32/wide.h"

std::string HostResolvePath(const std::string &Path) {
  const std::wstring Full = HostFullSystemPath(Path);
  if (Full.empty()) return "";
  // Backup semantics open a folder too; no access is asked, only the name.
  const HANDLE File =
      CreateFileW(Full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (File == INVALID_HANDLE_VALUE) return "";
  std::wstring Final(MAX_PATH, L'\0');
  DWORD Length = GetFinalPathNameByHandleW(File, Final.data(), static_cast<DWORD>(Final.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (Length >= Final.size()) {
    Final.resize(Length + 1);
    Length = GetFinalPathNameByHandleW(File, Final.data(), static_cast<DWORD>(Final.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(File);
  if (Length == 0 || Length >= Final.size()) return "";
  Final.resize(Length);
  // The final path comes in its long form; the short one is what a user types.
  if (Final.rfind(L"\\\\?\\UNC\\", 0) == 0)
    Final = L"\\\\" + Final.substr(8);
  else if (Final.rfind(L"\\\\?\\", 0) == 0)
    Final = Final.substr(4);
  return HostUtf8(Final);
}

int HostIsLink(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesW(HostSystemPath(Path).c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

char HostSeparator() {
  return '\\';
}
