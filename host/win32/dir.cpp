// dir.cpp - folders on Windows, through the W functions
#include "host/dir.h"

#include <cerrno>
#include <windows.h>

#include "host/win32/wide.h"

// Makes, tests, lists and removes folders by UTF-8 path. Making and listing return 0 with errno
// set on failure; removal reports nothing.
int HostMakeDirectory(const std::string &Path) {
  if (CreateDirectoryW(HostSystemPath(Path).c_str(), nullptr)) return 1;
  errno = HostErrnoOf(GetLastError());
  return 0;
}

int HostIsDirectory(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesW(HostSystemPath(Path).c_str());
  // The invalid value has every bit set, so without the first test a missing path would pass as a
  // folder.
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int HostListDirectory(const std::string &Path, std::vector<std::string> *Names) {
  Names->clear();
  WIN32_FIND_DATAW Found;
  const HANDLE Find = FindFirstFileW(HostSystemPath(Path + "\\*").c_str(), &Found);
  if (Find == INVALID_HANDLE_VALUE) {
    errno = HostErrnoOf(GetLastError());
    return 0;
  }
  do {
    const std::wstring Name = Found.cFileName;
    if (Name != L"." && Name != L"..") Names->push_back(HostUtf8(Name));
  } while (FindNextFileW(Find, &Found));
  FindClose(Find);
  return 1;
}

void HostRemoveDirectory(const std::string &Path) {
  // Windows removes only an empty folder, so one with entries stays.
  RemoveDirectoryW(HostSystemPath(Path).c_str());
}
