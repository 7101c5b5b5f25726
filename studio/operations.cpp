// operations.cpp - the Studio's operations: the install run, the restore and the store's record
// in this process, the others by running velmora as a child process
#include "studio/operations.h"

#include <mutex>

#include "carset/carset.h"
#include "commands/history.h"
#include "commands/install.h"
#include "commands/restore.h"
#include "host/private_folder.h"
#include "studio/routes.h"
#include "studio/state.h"

namespace {
// The run's messages as the job's events, a line each as it comes. The banner and the usage
// are the console's: the page has its own.
struct EventReporter : Reporter {
  const StudioEvents &Sink;
  explicit EventReporter(const StudioEvents &To) : Sink(To) {}
  void Lines(const std::string &Text, StudioJobEntry::EntryKind Kind) {
    size_t From = 0;
    while (From < Text.size()) {
      size_t End = Text.find('\n', From);
      if (End == std::string::npos) End = Text.size();
      // The run's blank lines only space its messages out on a console.
      if (End > From) Sink({Kind, Text.substr(From, End - From), ""});
      From = End + 1;
    }
  }
  void Say(const std::string &Text) override { Lines(Text, StudioJobEntry::Message); }
  void Print(const std::string &Text) override { Lines(Text, StudioJobEntry::Report); }
  void Banner() override {}
  void Usage() override {}
  void File(const FileOutcome &Done) override {
    Sink({StudioJobEntry::File, Done.Shown,
          Done.Kind == FilePatched      ? "patched"
          : Done.Kind == FileUnchanged  ? "unchanged"
          : Done.Kind == FileWouldPatch ? "would patch"
          : Done.Kind == FileWritten    ? "written"
                                        : "not patched"});
  }
};
} // namespace

namespace {
constexpr const char *PictureFolderPrefix = "velmora-studio";

// The folder of this Studio's temporary pictures, not its working directory, which it may not
// be able to write: made at the first install, removed at the end.
struct PictureFolder {
  std::mutex Lock;
  std::string Path;
  ~PictureFolder() {
    if (!Path.empty()) HostRemovePrivateFolder(Path);
  }
};
PictureFolder &Pictures() {
  static PictureFolder Folder;
  return Folder;
}

std::string PictureFolderPath(std::string &Why) {
  PictureFolder &Folder = Pictures();
  std::lock_guard<std::mutex> Hold(Folder.Lock);
  if (Folder.Path.empty())
    if (const HostError Error = HostMakePrivateFolder(PictureFolderPrefix, Folder.Path)) {
      Folder.Path.clear();
      Why = Error.Why;
    }
  return Folder.Path;
}
} // namespace

void StudioClearLeftPictureFolders() {
  HostRemoveLeftPrivateFolders(PictureFolderPrefix);
}

void StudioRemovePictureFolder() {
  PictureFolder &Folder = Pictures();
  std::lock_guard<std::mutex> Hold(Folder.Lock);
  if (!Folder.Path.empty()) HostRemovePrivateFolder(Folder.Path);
  Folder.Path.clear();
}

int StudioInstall(const StudioInstallRequest &Request, const std::function<int()> &Cancelled,
                  const StudioEvents &Report) {
  EventReporter Events(Report);
  CarSet Set;
  InstallRequest Run;
  Run.Read = ReadCarSet(Request.CarSet, &Set);
  Run.Set = &Set;
  Run.Game = Request.Game;
  Run.Options = Request.Options;
  Run.Cancelled = Cancelled;
  std::string Why;
  Run.TempFolder = PictureFolderPath(Why);
  if (Run.TempFolder.empty()) {
    Events.Say("The folder for the temporary pictures could not be made: " + Why + "\n");
    return 1;
  }
  return Install(Run, Events).Status();
}

int StudioRestore(const StudioConfig &, const std::string &Game, int Original,
                  const StudioReport &Report) {
  // Its lines as the job's, one each, as they come; the files put back are among them.
  const StudioEvents Lines = [&Report](const StudioJobEntry &Entry) {
    if (Entry.Kind != StudioJobEntry::File) Report(Entry.Text);
  };
  EventReporter Events(Lines);
  RestoreRequest Request;
  Request.Game = Game;
  Request.Original = Original;
  return Restore(Request, Events).Done.Status;
}

namespace {
const char *MatchName(GameMatch Match) {
  return Match == GameMatch::AsLeft    ? "as_left"
         : Match == GameMatch::Changed ? "changed"
                                       : "unknown";
}

StudioJson OrNull(const std::string &Text) {
  return Text.empty() ? StudioJson(nullptr) : StudioJson(Text);
}

// One run of the journal as the page shows it: what --history prints.
StudioJson RunJson(const HistoryRun &Run) {
  return {{"number", Run.Number},
          {"time", Run.Time},
          {"car_set", Run.CarSet},
          {"options", Run.Options},
          {"files", Run.Files},
          {"match", MatchName(Run.Match)},
          {"first_changed", OrNull(Run.FirstChanged)},
          {"from_version_1_1", Run.FromVersion11}};
}

// The lines of --history and --status are the command line's: the page has the records.
struct Silent : Reporter {
  void Say(const std::string &) override {}
  void Print(const std::string &) override {}
  void Banner() override {}
  void Usage() override {}
};
} // namespace

int StudioHistory(const StudioConfig &, const std::string &Game, std::string &Json,
                  std::string &Why) {
  Silent Quiet;
  const HistoryResult Result = History({Game}, Quiet);
  Why = Result.Done.Refusal.Why;
  if (Result.Done.Refusal) return 0;
  StudioJson Runs = StudioJson::array();
  for (const HistoryRun &Run : Result.Runs)
    Runs.push_back(RunJson(Run));
  Json = StudioJson{{"game", Game}, {"runs", Runs}, {"original", Result.HasOriginal}}.dump();
  return 1;
}

int StudioStatus(const StudioConfig &, const std::string &Game, std::string &Json,
                 std::string &Why) {
  Silent Quiet;
  const StatusResult Result = GameStatus({Game}, Quiet);
  Why = Result.Done.Refusal.Why;
  if (Result.Done.Refusal) return 0;
  StudioJson Status{{"game", Game}, {"original", Result.HasOriginal}};
  // null: as before velmora
  Status["installed"] = Result.Installed ? RunJson(Result.Newest) : StudioJson(nullptr);
  Status["match"] = MatchName(Result.Match);
  Status["first_changed"] = OrNull(Result.FirstChanged);
  Json = Status.dump();
  return 1;
}
