// paths.cpp - confining every path of a request to the Studio's folders
#include "studio/paths.h"

#include "carset/carset.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/folder.h"
#include "host/path.h"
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
// The folder of State's that Resolved lies under, "" when none.
std::string RootOf(const StudioState &State, const std::string &Resolved) {
  std::lock_guard<std::mutex> Hold(State.RootsLock);
  for (const std::string &Root : State.Roots)
    if (StudioUnder(Resolved, Root)) return Root;
  return "";
}

int IsSeparator(char C) {
  return C == '/' || C == HostSeparator();
}

// The folder above Path, a root kept whole ("/", "C:\").
std::string Parent(const std::string &Path) {
  size_t Cut = Path.size();
  while (Cut > 0 && !IsSeparator(Path[Cut - 1]))
    --Cut;
  if (Cut <= 1 || (Cut == 3 && Path[1] == ':')) return Path.substr(0, Cut);
  return Path.substr(0, Cut - 1);
}

HostError Existing(const StudioState &State, const std::string &Given, std::string &Resolved) {
  if (Given.empty() || Given.find('\0') != std::string::npos)
    return HostFail(HostErrorKind::Refused, "no path given");
  Resolved = HostResolvePath(Given);
  if (Resolved.empty()) return HostFail(HostErrorKind::NotFound, "nothing exists at " + Given);
  if (RootOf(State, Resolved).empty())
    return HostFail(HostErrorKind::Outside, Given + " lies outside the Studio's folders");
  return {};
}

// Opens Resolved, which lies under Root, one component after another from Root without
// following a link: into Place.Folder the folder that holds it (the folder itself with Whole),
// its name there into Place.Name.
HostError OpenBeneath(const std::string &Root, const std::string &Resolved, int Whole,
                      StudioPlace &Place) {
  HostFolder Top;
  if (HostError E = HostOpenFolder(Root, Top)) return E;
  std::string Relative = Resolved.substr(Root.size());
  while (!Relative.empty() && IsSeparator(Relative.front()))
    Relative.erase(0, 1);
  Place.Name.clear();
  if (!Whole) {
    size_t Cut = Relative.size();
    while (Cut > 0 && !IsSeparator(Relative[Cut - 1]))
      --Cut;
    Place.Name = Relative.substr(Cut);
    Relative.resize(Cut);
  }
  return HostOpenFolderBeneath(Top, Relative, Place.Folder);
}

// The kind of what stands under Name in Folder, the name itself never followed.
HostPathKind KindAt(const HostFolder &Folder, const std::string &Name) {
  HostPathKind Kind = HostPathKind::Missing;
  return HostEntryAt(Folder, Name, Kind) ? HostPathKind::Missing : Kind;
}

int HoldsGame(const HostFolder &Folder) {
  return KindAt(Folder, HostLocateAt(Folder, "GP2.EXE")) == HostPathKind::Regular;
}

// 1 when Folder (at Resolved) is a GP2 directory or its backups, or lies in one (up to its
// root): a game's GAMEJAMS is the game's as much as its own folder is.
int InAnInstallation(const HostFolder &Folder, const std::string &Resolved,
                     const std::string &Root) {
  if (HoldsGame(Folder)) return 1;
  for (std::string At = Resolved;; At = Parent(At)) {
    if (HostSameName(HostBaseName(At), "VELMORA.BAK")) return 1;
    if (At != Resolved && HostIsRegularFile(HostLocate(At, "GP2.EXE"))) return 1;
    if (At.size() <= Root.size() || Parent(At) == At) return 0;
  }
}

// 1 when the regular file Name in Folder begins as a car set of either form does.
int IsCarSet(const HostFolder &Folder, const std::string &Name) {
  FilePtr File;
  uint8_t Head[16] = {};
  return !HostOpenFileAt(Folder, Name, HostOpenMode::Read, File) &&
         HostReadAt(File.get(), 0, Head, sizeof Head) == sizeof Head &&
         CarSetFormOf(Head, sizeof Head) != 0;
}

// What a file that must be a regular one is instead, as a refusal.
HostError NotAFile(HostPathKind Kind, const std::string &Given) {
  if (Kind == HostPathKind::Link)
    return HostFail(HostErrorKind::Link, Given + " is a link; the Studio follows none");
  if (Kind == HostPathKind::Missing)
    return HostFail(HostErrorKind::NotFound, "nothing exists at " + Given);
  return HostFail(HostErrorKind::NotRegular, Given + " is not a file");
}

HostError SaveTarget(const StudioState &State, const std::string &Given, StudioPlace &Place) {
  if (Given.empty() || Given.find('\0') != std::string::npos)
    return HostFail(HostErrorKind::Refused, "no path given");
  size_t Cut = Given.size();
  while (Cut > 0 && !IsSeparator(Given[Cut - 1]))
    --Cut;
  const std::string Name = Given.substr(Cut);
  if (Name.empty() || Name == "." || Name == "..")
    return HostFail(HostErrorKind::Refused, Given + " names no file");
  std::string Folder;
  if (HostError E = Existing(State, Cut == 0 ? "." : Given.substr(0, Cut), Folder))
    return E.Kind == HostErrorKind::NotFound
               ? HostFail(HostErrorKind::NotFound, "no folder exists for " + Given)
               : HostFail(E.Kind, Given + " lies outside the Studio's folders");
  if (!HostIsDirectory(Folder))
    return HostFail(HostErrorKind::NotRegular, "the folder of " + Given + " is a file");
  const std::string Root = RootOf(State, Folder);
  if (HostError E = OpenBeneath(Root, Folder, 1, Place)) return E;
  Place.Name = Name;
  Place.Path = Folder.back() == HostSeparator() ? Folder + Name : HostJoinPath(Folder, Name);
  // The game's own files and its backups are no place for a car set, whatever its name.
  if (InAnInstallation(Place.Folder, Folder, Root))
    return HostFail(HostErrorKind::Refused, Given + " lies in a GP2 directory or its backups; "
                                                    "car sets are saved elsewhere");
  const HostPathKind Kind = KindAt(Place.Folder, Name);
  if (Kind == HostPathKind::Missing) return {};
  if (Kind != HostPathKind::Regular) return NotAFile(Kind, Given);
  if (!IsCarSet(Place.Folder, Name))
    return HostFail(HostErrorKind::Refused,
                    Given + " is not a car set; the Studio replaces car sets only");
  return {};
}
} // namespace

std::vector<std::string> StudioRootsOf(const StudioState &State) {
  std::lock_guard<std::mutex> Hold(State.RootsLock);
  return State.Roots;
}

HostError StudioResolve(const StudioState &State, StudioPlaceKind Kind, const std::string &Given,
                        StudioPlace &Place) {
  Place.Given = Given;
  Place.Path.clear();
  std::string Resolved;
  switch (Kind) {
  case StudioPlaceKind::CarSet: {
    if (HostError E = Existing(State, Given, Resolved)) return E;
    if (HostError E = OpenBeneath(RootOf(State, Resolved), Resolved, 0, Place)) return E;
    const HostPathKind Found = KindAt(Place.Folder, Place.Name);
    if (Found != HostPathKind::Regular) return NotAFile(Found, Given);
    Place.Path = Resolved;
    return {};
  }
  case StudioPlaceKind::Game:
    if (HostError E = Existing(State, Given, Resolved)) return E;
    if (!HostIsDirectory(Resolved))
      return HostFail(HostErrorKind::Refused, Given + " holds no GP2.EXE");
    if (HostError E = OpenBeneath(RootOf(State, Resolved), Resolved, 1, Place)) return E;
    if (!HoldsGame(Place.Folder))
      return HostFail(HostErrorKind::Refused, Given + " holds no GP2.EXE");
    Place.Path = Resolved;
    return {};
  case StudioPlaceKind::SaveTarget:
    return SaveTarget(State, Given, Place);
  case StudioPlaceKind::NewFolder:
    if (Given.empty() || Given.find('\0') != std::string::npos)
      return HostFail(HostErrorKind::Refused, "no folder given");
    Resolved = HostResolvePath(Given);
    if (Resolved.empty()) return HostFail(HostErrorKind::NotFound, "nothing exists at " + Given);
    if (!HostIsDirectory(Resolved))
      return HostFail(HostErrorKind::NotRegular, Given + " is not a folder");
    if (HostError E = HostOpenFolder(Resolved, Place.Folder)) return E;
    Place.Path = Resolved;
    return {};
  }
  return HostFail(HostErrorKind::Refused, "no such kind of place");
}
