// wide.cpp - UTF-8 and UTF-16 on Windows, and paths that open however deep they lie
#include "host/win32/wide.h"

#include <cerrno>
#include <climits>
#include <windows.h>

std::wstring HostUtf16(const std::string &Text) {
  if (Text.empty() || Text.size() > INT_MAX) return {};
  const int Size = static_cast<int>(Text.size());
  const int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, nullptr, 0);
  std::wstring Wide(static_cast<size_t>(Length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, Wide.data(), Length);
  return Wide;
}

std::string HostUtf8(const std::wstring &Text) {
  if (Text.empty() || Text.size() > INT_MAX) return {};
  const int Size = static_cast<int>(Text.size());
  const int Length =
      WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr);
  std::string Narrow(static_cast<size_t>(Length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, Narrow.data(), Length, nullptr, nullptr);
  return Narrow;
}

static std::wstring FullPath(const std::wstring &Path) {
  std::wstring Full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length =
        GetFullPathNameW(Path.c_str(), static_cast<DWORD>(Full.size()), Full.data(), nullptr);
    if (Length == 0) return {};
    // Too small, the length asked for counts the closing null; otherwise it does not.
    if (Length < Full.size()) {
      Full.resize(Length);
      return Full;
    }
    Full.resize(Length);
  }
}

// The lowest limit of the plain form: a folder made by CreateDirectory leaves room for an 8.3
// name in MAX_PATH.
constexpr size_t PlainLimit = MAX_PATH - 12;

static int HasPrefix(const std::wstring &Path, const wchar_t *Prefix) {
  return Path.compare(0, wcslen(Prefix), Prefix) == 0;
}

std::wstring HostFullSystemPath(const std::string &Path) {
  const std::wstring Wide = HostUtf16(Path);
  // Already in the system's own form, or a device ("\\.\", and "NUL" becomes one).
  if (HasPrefix(Wide, L"\\\\?\\")) return Wide;
  const std::wstring Full = Wide.empty() ? std::wstring() : FullPath(Wide);
  if (Full.size() < PlainLimit || HasPrefix(Full, L"\\\\.\\") || HasPrefix(Full, L"\\\\?\\"))
    return Full;
  // The full form has "." and "..", "/" and doubled separators resolved, as "\\?\" needs.
  if (HasPrefix(Full, L"\\\\")) return L"\\\\?\\UNC\\" + Full.substr(2);
  return L"\\\\?\\" + Full;
}

std::wstring HostSystemPath(const std::string &Path) {
  const std::wstring Full = HostFullSystemPath(Path);
  return Full.size() < PlainLimit ? HostUtf16(Path) : Full;
}

int HostErrnoOf(unsigned long Error) {
  switch (Error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
    return ENOENT;
  case ERROR_ALREADY_EXISTS:
  case ERROR_FILE_EXISTS:
    return EEXIST;
  case ERROR_ACCESS_DENIED:
    return EACCES;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_DIRECTORY:
    return ENOTDIR;
  case ERROR_FILENAME_EXCED_RANGE:
    return ENAMETOOLONG;
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
    return HostErrnoInvalidName;
  default:
    return EIO;
  }
}

std::string LastErrorReason(const char *What, unsigned long Error) {
  // Windows words it as a question of syntax, Wine otherwise: the same words on both.
  if (Error == ERROR_INVALID_NAME || Error == ERROR_BAD_PATHNAME)
    return std::string(What) + ": Invalid name";
  wchar_t Text[256] = {};
  const DWORD Length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, Error, 0, Text, 256, nullptr);
  std::string Reason = std::string(What) + ": ";
  if (Length == 0) return Reason + "system error " + std::to_string(Error);
  std::string Message = HostUtf8(std::wstring(Text, Length));
  while (!Message.empty() && (Message.back() == '\n' || Message.back() == '\r' ||
                              Message.back() == '.' || Message.back() == ' '))
    Message.pop_back();
  return Reason + Message;
}
