// output.cpp - an output's name looked at without following it
#include "host/output.h"

#include <sys/stat.h>

// Judges the name itself, so a link is refused even when it leads to a regular file. What is
// written only on HostOutputRefused and must not be null then; any lstat failure counts as
// missing.
HostOutputState HostOutputAt(const std::string &Path, std::string *What) {
  struct stat St;
  if (lstat(Path.c_str(), &St) != 0) return HostOutputMissing;
  if (S_ISREG(St.st_mode)) return HostOutputFile;
  *What = S_ISDIR(St.st_mode)                          ? "a folder"
          : S_ISLNK(St.st_mode)                        ? "a link"
          : S_ISFIFO(St.st_mode)                       ? "a pipe"
          : S_ISCHR(St.st_mode) || S_ISBLK(St.st_mode) ? "a device"
                                                       : "not a regular file";
  return HostOutputRefused;
}
