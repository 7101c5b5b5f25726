// dir.cpp - folders on Windows
#include "host/dir.h"

#include <cerrno>
#include <windows.h>

int HostMakeDirectory(const std::string &Path) {
  if (CreateDirectoryA(Path.c_str(), nullptr)) return 1;
  const DWORD Error = GetLastError();
  errno = Error == ERROR_ALREADY_EXISTS   ? EEXIST
          : Error == ERROR_PATH_NOT_FOUND ? ENOENT
          : Error == ERROR_ACCESS_DENIED  ? EACCES
          : Error == ERROR_DISK_FULL      ? ENOSPC
                                          : EIO;
  return 0;
}

int HostIsDirectory(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesA(Path.c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int HostListDirectory(const std::string &Path, std::vector<std::string> *Names) {
  Names->clear();
  WIN32_FIND_DATAA Found;
  const HANDLE Find = FindFirstFileA((Path + "\\*").c_str(), &Found);
  if (Find == INVALID_HANDLE_VALUE) {
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return 0;
  }
  do {
    const std::string Name = Found.cFileName;
    if (Name != "." && Name != "..") Names->push_back(Name);
  } while (FindNextFileA(Find, &Found));
  FindClose(Find);
  return 1;
}

void HostRemoveDirectory(const std::string &Path) {
  RemoveDirectoryA(Path.c_str());
}
