// library.cpp - the car sets and GP2 installations under the Studio's folders
#include <algorithm>

#include "carset/carset.h"
#include "carset/layout.h"
#include "game/version.h"
#include "host/file.h"
#include "host/folder.h"
#include "host/path.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"

namespace {
constexpr int Depth = 3;              // subfolders looked into below each folder
constexpr size_t MostEntries = 20000; // names looked at in all, so a huge tree cannot stall it

// The form by the file's head alone, without a word when it is none: most files of a folder
// are not car sets.
int QuietForm(const HostFolder &Folder, const std::string &Name) {
  FilePtr File;
  if (HostOpenFileAt(Folder, Name, HostOpenMode::Read, File)) return 0;
  const int64_t Length = HostFileLength(File.get());
  if (Length < 16 || Length > static_cast<int64_t>(StudioCarSetLimit)) return 0;
  uint8_t Head[16] = {};
  if (HostReadAt(File.get(), 0, Head, sizeof Head) != sizeof Head) return 0;
  return CarSetFormOf(Head, sizeof Head);
}

// The language code of GP2.EXE in the folder, "" when it holds none; "unknown" for one of no
// known version.
std::string QuietVersion(const HostFolder &Folder) {
  const std::string Exe = HostLocateAt(Folder, "GP2.EXE");
  HostPathKind Kind = HostPathKind::Missing;
  FilePtr File;
  if (HostEntryAt(Folder, Exe, Kind) || Kind != HostPathKind::Regular ||
      HostOpenFileAt(Folder, Exe, HostOpenMode::Read, File))
    return "";
  for (const GameVersionRow &Row : GameVersions) {
    char Code[3] = {};
    if (HostReadAt(File.get(), Row.Offset, Code, 2) == 2 && HostSameName(Code, Row.szVersionString))
      return Row.szVersionString;
  }
  return "unknown";
}

struct Walk {
  StudioJson CarSets = StudioJson::array();
  StudioJson Games = StudioJson::array();
  size_t Seen = 0;
};

// What the library tells of a car set, read through its folder.
StudioJson CarSetEntry(const HostFolder &Folder, const std::string &Name, int Form) {
  const std::string Path = HostPathIn(Folder, Name);
  StudioJson Set = {{"path", Path}, {"name", Name}, {"form", Form}};
  std::vector<uint8_t> Bytes;
  CarSet Read;
  std::string Damage;
  if (HostReadFileAt(Folder, Name, static_cast<int64_t>(StudioCarSetLimit), Bytes) ||
      CarSetFromBytes(Path, std::move(Bytes), &Read) != CarSetReadOk || !Read.DirectoryRead) {
    Damage = Path + " is not a supported car set, or a section of it lies outside the file";
  } else {
    Set["tyres"] = Read.Directory.HasTyres != 0;
    Set["game_settings"] = Read.Directory.HasGameSettings != 0;
    Set["trailer_valid"] = Read.TrailerValid != 0;
    if (!Read.TrailerValid) Damage = "its checksum trailer does not match: the file may be damaged";
  }
  Set["damage"] = Damage.empty() ? StudioJson(nullptr) : StudioJson(Damage);
  return Set;
}

// Looks through Folder and the folders below it, each opened through the one above without
// following a link: a link may lead out of the folders, and none is followed.
void Look(const HostFolder &Folder, int Level, Walk &W) {
  const std::string Version = QuietVersion(Folder);
  if (!Version.empty())
    W.Games.push_back({{"path", Folder.Path}, {"version", Version}, {"status", nullptr}});
  std::vector<std::string> Names;
  if (HostListFolder(Folder, Names)) return;
  std::sort(Names.begin(), Names.end());
  for (const std::string &Name : Names) {
    if (++W.Seen > MostEntries) return;
    HostPathKind Kind = HostPathKind::Missing;
    if (HostEntryAt(Folder, Name, Kind)) continue;
    if (Kind == HostPathKind::Directory) {
      HostFolder Below;
      // The backups of an installation are no car sets of the user's.
      if (Level < Depth && !HostSameName(Name, "VELMORA.BAK") &&
          !HostOpenFolderBeneath(Folder, Name, Below))
        Look(Below, Level + 1, W);
      continue;
    }
    if (Kind != HostPathKind::Regular) continue;
    const int Form = QuietForm(Folder, Name);
    if (Form == 120 || Form == 160) W.CarSets.push_back(CarSetEntry(Folder, Name, Form));
  }
}
} // namespace

StudioAnswer StudioLibrary(StudioState &State, const StudioCall &) {
  const std::vector<std::string> Roots = StudioRootsOf(State);
  Walk W;
  int Complete = 1;
  // Each folder has a budget of its own, so that a large one (Program Files) leaves the others
  // looked at whole.
  for (const std::string &Root : Roots) {
    W.Seen = 0;
    HostFolder Top;
    if (!HostOpenFolder(Root, Top)) Look(Top, 0, W);
    Complete &= W.Seen <= MostEntries;
  }
  return StudioJsonAnswer({{"folders", Roots},
                           {"car_sets", W.CarSets},
                           {"installations", W.Games},
                           {"complete", Complete != 0}});
}

StudioAnswer StudioAddFolder(StudioState &State, const StudioCall &Call) {
  const std::string &Folder = Call.Place("folder").Path;
  {
    std::lock_guard<std::mutex> Hold(State.RootsLock);
    if (std::find(State.Roots.begin(), State.Roots.end(), Folder) == State.Roots.end())
      State.Roots.push_back(Folder);
  }
  return StudioJsonAnswer({{"added", Folder}, {"folders", StudioRootsOf(State)}});
}
