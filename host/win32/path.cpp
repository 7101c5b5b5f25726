// path.cpp - DOS-style paths on Windows, whose names ignore case already
#include "host/path.h"

// Handles paths purely as text, without asking the disk: joining adds one backslash, and the
// lookups return the name as given.
std::string HostJoinPath(const std::string &Directory, const std::string &Name) {
  return Directory + "\\" + Name;
}

std::string HostLocate(const std::string &Directory, const std::string &Name) {
  return HostJoinPath(Directory, Name);
}

std::string HostLocatePath(const std::string &BuiltPath) {
  return BuiltPath;
}

std::string HostFindPath(const std::string &Path) {
  return Path;
}

// The colon counts as a separator too: "C:a.txt" gives "a.txt", and a path ending in a separator
// gives "".
std::string HostBaseName(const std::string &Path) {
  const size_t Separator = Path.find_last_of("\\/:");
  return Separator == std::string::npos ? Path : Path.substr(Separator + 1);
}
