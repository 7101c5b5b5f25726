// operations.cpp - the Studio's operations: the install run in this process, the others by
// running velmora as a child process
#include "studio/operations.h"

#include "carset/carset.h"
#include "commands/install.h"
#include "host/capture.h"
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
  Run.Read = ReadCarSet(Request.CarSet, &Set);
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

int StudioHistory(const StudioConfig &, const std::string &, std::string &, std::string &Why) {
  Why = "this velmora keeps no journal of runs yet: only the last run can be undone";
  return 0;
}

int StudioStatus(const StudioConfig &, const std::string &, std::string &, std::string &Why) {
  Why = "this velmora does not record what is installed yet";
  return 0;
}
