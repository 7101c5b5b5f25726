// operations.cpp - the Studio's operations: the install run in this process, the others by
// running velmora as a child process
#include "studio/operations.h"

#include "backup/store.h"
#include "carset/carset.h"
#include "commands/install.h"
#include "host/capture.h"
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
          : Done.Kind == FileWouldPatch ? "would patch"
                                        : "not patched"});
  }
};

int RunVelmora(const StudioConfig &Config, std::vector<std::string> Args,
               const StudioReport &Report) {
  if (Config.Program.empty()) {
    Report("velmora's own program file is not known; nothing was run.");
    return -1;
  }
  Args.insert(Args.begin(), Config.Program);
  const int Status = HostRunCapturing(Config.Program, Args, Report);
  if (Status < 0) Report("velmora could not be run, or did not end normally.");
  return Status;
}
} // namespace

int StudioInstall(const StudioInstallRequest &Request, const std::function<int()> &Cancelled,
                  const StudioEvents &Report) {
  EventReporter Events(Report);
  CarSet Set;
  InstallRequest Run;
  Run.Read = Request.CarSetBytes ? CarSetFromBytes(Request.CarSet, *Request.CarSetBytes, &Set)
                                 : ReadCarSet(Request.CarSet, &Set);
  Run.Set = &Set;
  Run.Game = Request.Game;
  Run.Options = Request.Options;
  Run.Cancelled = Cancelled;
  return Install(Run, Events).Status();
}

int StudioRestore(const StudioConfig &Config, const std::string &Game, int Original,
                  const StudioReport &Report) {
  return RunVelmora(Config, {Original ? "--restore-original" : "--restore", Game}, Report);
}

int StudioExtract(const StudioConfig &Config, const std::string &CarSet, const std::string &Folder,
                  const StudioReport &Report) {
  return RunVelmora(Config, {"--extract", CarSet, Folder, "--force"}, Report);
}

int StudioPack(const StudioConfig &Config, const std::string &Folder, const std::string &Out,
               int Force, const StudioReport &Report) {
  std::vector<std::string> Args = {"--pack", Folder, Out};
  if (Force) Args.push_back("--force");
  return RunVelmora(Config, Args, Report);
}

namespace {
const char *MatchName(GameMatch Match) {
  return Match == GameMatch::AsLeft    ? "as_left"
         : Match == GameMatch::Changed ? "changed"
                                       : "unknown";
}

// One run of the journal as the page shows it: what --history prints.
StudioJson RunJson(const StoreSession &Session, const RunRecord &Run) {
  std::string Changed;
  const GameMatch Match = MatchRun(Session, Run, Changed);
  StudioJson Files = StudioJson::array();
  for (const RecordedFile &File : Run.Files)
    Files.push_back(File.RelativePath);
  return {{"number", Run.Number},
          {"time", Run.Time},
          {"car_set", Run.CarSet},
          {"options", Run.Options},
          {"files", Files},
          {"match", MatchName(Match)},
          {"first_changed", Changed.empty() ? StudioJson(nullptr) : StudioJson(Changed)},
          {"from_version_1_1", Run.FromVersion11}};
}
} // namespace

int StudioHistory(const StudioConfig &, const std::string &Game, std::string &Json,
                  std::string &Why) {
  StoreSession Session;
  if (!ReadStore(Game, Session, Why)) return 0;
  StudioJson Runs = StudioJson::array();
  for (auto It = Session.Runs.rbegin(); It != Session.Runs.rend(); ++It)
    Runs.push_back(RunJson(Session, *It));
  Json = StudioJson{{"game", Game}, {"runs", Runs}, {"original", Session.HasOriginal}}.dump();
  return 1;
}

int StudioStatus(const StudioConfig &, const std::string &Game, std::string &Json,
                 std::string &Why) {
  StoreSession Session;
  if (!ReadStore(Game, Session, Why)) return 0;
  StudioJson Status{{"game", Game}, {"original", Session.HasOriginal}};
  if (Session.Runs.empty()) {
    std::string Changed;
    Status["installed"] = nullptr; // as before velmora
    Status["match"] = Session.HasOriginal ? MatchName(MatchOriginal(Session, Changed)) : "unknown";
    Status["first_changed"] = Changed.empty() ? StudioJson(nullptr) : StudioJson(Changed);
  } else {
    const StudioJson Newest = RunJson(Session, Session.Runs.back());
    Status["installed"] = Newest;
    Status["match"] = Newest["match"];
    Status["first_changed"] = Newest["first_changed"];
  }
  Json = Status.dump();
  return 1;
}
