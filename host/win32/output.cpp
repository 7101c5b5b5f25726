// output.cpp - an output's name looked at without following it
#include "host/output.h"

#include <windows.h>

#include "host/win32/handle.h"
#include "host/win32/wide.h"

HostOutputState HostOutputAt(const std::string &Path, std::string *What) {
  const std::wstring Name = HostSystemPath(Path);
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  if (Attributes != INVALID_FILE_ATTRIBUTES) {
    const char *Kind = Attributes & FILE_ATTRIBUTE_REPARSE_POINT ? "a link"
                       : Attributes & FILE_ATTRIBUTE_DIRECTORY   ? "a folder"
                       : Attributes & FILE_ATTRIBUTE_DEVICE      ? "a device"
                                                                 : nullptr;
    if (Kind) {
      *What = Kind;
      return HostOutputRefused;
    }
  } else if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND) {
    return HostOutputMissing;
  }
  // CON, NUL or a pipe may show the attributes of a file, or none: what a handle to them is
  // tells. Opened for no access at all, which reads and writes nothing.
  const HandlePtr Handle(CreateFileW(
      Name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (Handle.get() == INVALID_HANDLE_VALUE) return HostOutputMissing;
  switch (GetFileType(Handle.get())) {
  case FILE_TYPE_DISK:
    return HostOutputFile;
  case FILE_TYPE_CHAR:
    *What = "a device";
    return HostOutputRefused;
  case FILE_TYPE_PIPE:
    *What = "a pipe";
    return HostOutputRefused;
  default:
    *What = "not a regular file";
    return HostOutputRefused;
  }
}
