// resolve.cpp - where a path leads on a POSIX host
#include "host/resolve.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

std::string HostResolvePath(const std::string &Path) {
  char *Real = realpath(Path.c_str(), nullptr);
  if (!Real) return "";
  std::string Result = Real;
  std::free(Real);
  return Result;
}

int HostIsLink(const std::string &Path) {
  struct stat Info = {};
  return lstat(Path.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode);
}

char HostSeparator() {
  return '/';
}
