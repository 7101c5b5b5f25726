// paths.cpp - confining every path of a request to the Studio's folders
#include "studio/paths.h"

#include "host/file.h"
#include "host/resolve.h"
#include "studio/state.h"

int StudioUnder(const std::string &Resolved, const std::string &Root) {
  if (Resolved.empty() || Root.empty()) return 0;
  if (Resolved == Root) return 1;
  if (Resolved.compare(0, Root.size(), Root) != 0) return 0;
  const char Sep = HostSeparator();
  // A root such as "/" or "C:\" ends in the separator already.
  return Root.back() == Sep || Resolved[Root.size()] == Sep;
}

namespace {
int UnderAnyRoot(const StudioState &State, const std::string &Resolved) {
  for (const std::string &Root : State.Roots)
    if (StudioUnder(Resolved, Root)) return 1;
  return 0;
}

int IsSeparator(char C) {
  return C == '/' || C == HostSeparator();
}
} // namespace

std::string StudioExistingPath(const StudioState &State, const std::string &Path,
                               std::string &Why) {
  if (Path.empty() || Path.find('\0') != std::string::npos) {
    Why = "no path given";
    return "";
  }
  const std::string Resolved = HostResolvePath(Path);
  if (Resolved.empty()) {
    Why = "nothing exists at " + Path;
    return "";
  }
  if (!UnderAnyRoot(State, Resolved)) {
    Why = Path + " lies outside the Studio's folders";
    return "";
  }
  return Resolved;
}

std::string StudioOutputPath(const StudioState &State, const std::string &Path, std::string &Why) {
  if (Path.empty() || Path.find('\0') != std::string::npos) {
    Why = "no path given";
    return "";
  }
  size_t Cut = Path.size();
  while (Cut > 0 && !IsSeparator(Path[Cut - 1]))
    --Cut;
  const std::string Name = Path.substr(Cut);
  if (Name.empty() || Name == "." || Name == "..") {
    Why = Path + " names no file";
    return "";
  }
  const std::string Folder = Cut == 0 ? "." : Path.substr(0, Cut);
  const std::string Resolved = HostResolvePath(Folder);
  if (Resolved.empty() || !UnderAnyRoot(State, Resolved)) {
    Why = Path + " lies outside the Studio's folders";
    return "";
  }
  const std::string Full =
      Resolved + (Resolved.back() == HostSeparator() ? "" : std::string(1, HostSeparator())) + Name;
  if (HostIsLink(Full)) {
    Why = Path + " is a link; the Studio writes no file through one";
    return "";
  }
  if (HostExists(Full) && !HostIsRegularFile(Full)) {
    Why = Path + " is not a regular file";
    return "";
  }
  return Full;
}
