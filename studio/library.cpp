// library.cpp - the car sets and GP2 installations under the Studio's folders
#include <algorithm>

#include "carset/carset.h"
#include "carset/layout.h"
#include "commands/look.h"
#include "game/version.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/resolve.h"
#include "studio/operations.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"

namespace {
constexpr int Depth = 3;              // subfolders looked into below each folder
constexpr size_t MostEntries = 20000; // names looked at in all, so a huge tree cannot stall it

// The form by the file's head alone, without a word when it is none: most files of a folder
// are not car sets.
int QuietForm(const std::string &Path) {
  FilePtr File = HostOpen(Path, "rb");
  if (!File) return 0;
  const int64_t Length = HostFileLength(File.get());
  if (Length < 16 || Length > static_cast<int64_t>(StudioCarSetLimit)) return 0;
  uint8_t Head[16] = {};
  if (HostReadAt(File.get(), 0, Head, sizeof Head) != sizeof Head) return 0;
  return CarSetFormOf(Head, sizeof Head);
}

// The language code of GP2.EXE in the folder, "" when it holds none that is known.
std::string QuietVersion(const std::string &Folder) {
  const std::string Exe = HostLocate(Folder, "GP2.EXE");
  FilePtr File = HostOpen(Exe, "rb");
  if (!File) return "";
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

void Look(const std::string &Folder, int Level, Walk &W) {
  if (HostIsRegularFile(HostLocate(Folder, "GP2.EXE"))) {
    StudioJson Game = {{"path", Folder}, {"version", QuietVersion(Folder)}};
    std::string Json, Why;
    Game["status"] = nullptr;
    W.Games.push_back(Game);
  }
  std::vector<std::string> Names;
  if (!HostListDirectory(Folder, &Names)) return;
  std::sort(Names.begin(), Names.end());
  for (const std::string &Name : Names) {
    if (++W.Seen > MostEntries) return;
    const std::string Path = HostJoinPath(Folder, Name);
    // A link may lead out of the folders: none is followed.
    if (HostIsLink(Path)) continue;
    if (HostIsDirectory(Path)) {
      // The backups of an installation are no car sets of the user's.
      if (Level < Depth && !HostSameName(Name, "VELMORA.BAK")) Look(Path, Level + 1, W);
      continue;
    }
    const int Form = QuietForm(Path);
    if (Form != 120 && Form != 160) continue;
    StudioJson Set = {{"path", Path}, {"name", Name}, {"form", Form}};
    std::string Damage;
    LookCarSet Read;
    if (StudioReadCarSet(Path, Read, Damage)) {
      Set["tyres"] = Read.Directory.HasTyres != 0;
      Set["game_settings"] = Read.Directory.HasGameSettings != 0;
      Set["trailer_valid"] = Read.TrailerValid != 0;
    }
    Set["damage"] = Damage.empty() ? StudioJson(nullptr) : StudioJson(Damage);
    W.CarSets.push_back(Set);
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
    Look(Root, 0, W);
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
