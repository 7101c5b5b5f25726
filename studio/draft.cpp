// draft.cpp - an install or dry run of what the page shows: the car set built from the draft in
// the Studio's private folder, never in the user's folders, and installed from there
#include <atomic>
#include <memory>
#include <sstream>

#include "carset/carset.h"
#include "commands/install.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/resolve.h"
#include "host/store.h"
#include "studio/operations.h"
#include "studio/paths.h"
#include "studio/state.h"
#include "studio/views.h"

namespace {
struct DraftOption {
  const char *Key;
  uint8_t InstallOptions::*Field;
  uint8_t WhenSet;
};
constexpr DraftOption DraftOptions[] = {{"no_data", &InstallOptions::PatchData, 0},
                                        {"no_cars", &InstallOptions::PatchCars, 0},
                                        {"no_helmets", &InstallOptions::PatchHelmets, 0},
                                        {"no_tyres", &InstallOptions::PatchTyres, 0},
                                        {"no_settings", &InstallOptions::PatchGameSettings, 0},
                                        {"fix_greens", &InstallOptions::FixGreens, 1}};

// The run's messages as the job's entries, one a line; blank lines only space a console out.
struct DraftReporter : Reporter {
  const StudioEvents &Sink;
  explicit DraftReporter(const StudioEvents &To) : Sink(To) {}
  void Entries(const std::string &Text, StudioJobEntry::EntryKind Kind) {
    std::istringstream Lines(Text);
    for (std::string Line; std::getline(Lines, Line);)
      if (!Line.empty()) Sink({Kind, Line, ""});
  }
  void Say(const std::string &Text) override { Entries(Text, StudioJobEntry::Message); }
  void Print(const std::string &Text) override { Entries(Text, StudioJobEntry::Report); }
  void Banner() override {}
  void Usage() override {}
  void File(const FileOutcome &Done) override {
    static constexpr const char *Outcomes[] = {"patched", "not patched", "would patch"};
    static_assert(FilePatched == 0 && FileNotPatched == 1 && FileWouldPatch == 2);
    Sink({StudioJobEntry::File, Done.Shown, Outcomes[Done.Kind]});
  }
};

int True(const StudioJson &Object, const char *Key) {
  const auto Found = Object.find(Key);
  return Found != Object.end() && Found->is_boolean() && Found->get<bool>();
}

// The draft as a car set file in Folder, through the save's own checks and writer; its path, or
// "" with the save's refusal in Refusal.
std::string BuildDraft(StudioState &State, const StudioJson &Request, const std::string &Folder,
                       StudioAnswer &Refusal) {
  static std::atomic<int> Drafts{0};
  // A folder of its own, so that the car set keeps its name: the run's messages and the
  // installation's history name the car set the user knows.
  const std::string Own = HostJoinPath(Folder, "draft-" + std::to_string(++Drafts));
  if (!HostMakeDirectory(Own)) {
    Refusal = StudioError(500, "no folder for the draft could be made in " + Folder);
    return "";
  }
  const std::string Source = Request["car_set"].get<std::string>();
  const size_t Cut = Source.find_last_of("/\\");
  const std::string Name = Cut == std::string::npos ? Source : Source.substr(Cut + 1);
  const std::string Out = HostJoinPath(Own, Name.empty() ? "DRAFT.GP2" : Name);
  // The save writes only under a Studio's folders: a state of its own that adds the private
  // folder to the user's, so that the request's car set is still confined as before.
  StudioState Scratch;
  Scratch.Config = State.Config;
  Scratch.Roots = State.Roots;
  Scratch.Roots.push_back(HostResolvePath(Folder));
  StudioJson Save = {{"path", Request["car_set"]}, {"out", Out}, {"overwrite", false}};
  for (const char *Key : {"edits", "pictures"})
    if (Request.contains(Key)) Save[Key] = Request[Key];
  StudioAnswer Saved = StudioSave(Scratch, Save);
  const StudioJson Answer = StudioJson::parse(Saved.Body, nullptr, false);
  if (Saved.Status != 200 || !Answer.is_object() || !Answer.contains("written") ||
      !Answer["written"].is_string()) {
    Refusal = Saved.Status == 200 ? StudioError(500, "the draft could not be built") : Saved;
    HostRemoveTree(Own);
    return "";
  }
  return Answer["written"].get<std::string>();
}
} // namespace

StudioAnswer StudioInstallDraft(StudioState &State, const StudioJson &Request) {
  if (!Request.contains("car_set") || !Request["car_set"].is_string())
    return StudioError(400, "\"car_set\" must name a car set");
  std::string Why;
  const std::string Game = StudioGameOf(State, Request, Why);
  if (Game.empty()) return StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  StudioInstallRequest Draft;
  Draft.Game = Game;
  const StudioJson Chosen = Request.contains("options") && Request["options"].is_object()
                                ? Request["options"]
                                : StudioJson::object();
  for (const DraftOption &O : DraftOptions)
    if (True(Chosen, O.Key)) Draft.Options.*O.Field = O.WhenSet;
  Draft.Options.DryRun = static_cast<uint8_t>(True(Request, "dry_run"));
  Draft.Options.NoBackup = static_cast<uint8_t>(True(Request, "no_backup"));
  const std::string Folder = StudioWorkFolder(State, Why);
  if (Folder.empty()) return StudioError(500, Why);

  auto Job = std::make_shared<StudioJob>();
  {
    std::lock_guard<std::mutex> Hold(State.Lock);
    if (State.Stopping) return StudioError(503, "the Studio is ending");
    if (State.BusyGames.count(Game))
      return StudioError(409, "another install or restore is working on " + Game);
    // Held from here, so that no other run starts on the game while the draft is built.
    State.BusyGames.insert(Game);
  }
  auto Release = [&State, Game] {
    std::lock_guard<std::mutex> Hold(State.Lock);
    State.BusyGames.erase(Game);
  };
  StudioAnswer Refusal;
  Draft.CarSet = BuildDraft(State, Request, Folder, Refusal);
  if (Draft.CarSet.empty()) {
    Release();
    return Refusal;
  }
  {
    std::lock_guard<std::mutex> Hold(State.Lock);
    Job->Id = static_cast<int>(State.Jobs.size()) + 1;
    Job->Kind = Draft.Options.DryRun ? "dry-run" : "install";
    Job->Game = Game;
    State.Jobs.push_back(Job);
  }
  StudioJob *Running = Job.get();
  const std::string Shown = Request["car_set"].get<std::string>();
  Job->Worker = std::thread([&State, Running, Draft, Release, Shown] {
    const auto Cancelled = [&State] {
      std::lock_guard<std::mutex> Hold(State.Lock);
      return State.Stopping;
    };
    const StudioEvents Keep = [Running](const StudioJobEntry &Entry) {
      std::lock_guard<std::mutex> Hold(Running->Lock);
      Running->Entries.push_back(Entry);
    };
    // The car set is read whole and its file removed before the run: the run works on the
    // bytes, named as the car set the user opened, and nothing of it is left behind.
    std::vector<uint8_t> Bytes;
    FilePtr File = HostOpen(Draft.CarSet, "rb");
    const int64_t Length = File ? HostFileLength(File.get()) : -1;
    const int Read = Length >= 0 && Length <= CarSetMaxBytes && HostReadAll(File.get(), Bytes);
    File.reset();
    HostRemoveTree(Draft.CarSet.substr(0, Draft.CarSet.find_last_of("/\\")));
    CarSet Set;
    InstallRequest Run;
    Run.Read = Read ? CarSetFromBytes(Shown, std::move(Bytes), &Set) : CarSetUnreadable;
    Run.Set = &Set;
    Run.Game = Draft.Game;
    Run.Options = Draft.Options;
    Run.Cancelled = Cancelled;
    DraftReporter Events(Keep);
    const int Status = Install(Run, Events).Status();
    Release();
    std::lock_guard<std::mutex> Hold(Running->Lock);
    Running->Status = Status;
    Running->Done = 1;
  });
  return StudioJsonAnswer({{"job", Job->Id},
                           {"events", "/api/jobs/" + std::to_string(Job->Id) + "/events"},
                           {"draft", true}},
                          202);
}
