// jobs.cpp - installs and restores, each on a thread of its own, their lines kept for the page
#include <memory>

#include "host/file.h"
#include "host/path.h"
#include "studio/operations.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"

namespace {
// The page's options, each the field of the record it sets, as the letters -D -C -H -T -G -F
// set them.
struct OptionField {
  const char *Key;
  uint8_t InstallOptions::*Field;
  uint8_t Value;
};
constexpr OptionField Options[] = {{"no_data", &InstallOptions::PatchData, 0},
                                   {"no_cars", &InstallOptions::PatchCars, 0},
                                   {"no_helmets", &InstallOptions::PatchHelmets, 0},
                                   {"no_tyres", &InstallOptions::PatchTyres, 0},
                                   {"no_settings", &InstallOptions::PatchGameSettings, 0},
                                   {"fix_greens", &InstallOptions::FixGreens, 1}};

std::shared_ptr<StudioJob> FindJob(StudioState &State, int Id) {
  std::lock_guard<std::mutex> Hold(State.Lock);
  for (const auto &Job : State.Jobs)
    if (Job->Id == Id) return Job;
  return nullptr;
}

std::string Verdict(const std::string &Kind, int Status) {
  if (Status == 0)
    return Kind == "dry-run"   ? "The run would patch everything asked for."
           : Kind == "install" ? "Everything asked for was patched."
                               : "The files were put back.";
  if (Status < 0) return "velmora could not be run.";
  return Kind == "dry-run"
             ? "The run would not patch everything (status " + std::to_string(Status) + ")."
         : Kind == "install"
             ? "Not everything was patched (status " + std::to_string(Status) + ")."
             : "Nothing or not everything was put back (status " + std::to_string(Status) + ").";
}

// Runs Work on a thread of its own as job Kind on Game, one at a time per game directory.
StudioAnswer Start(StudioState &State, const std::string &Kind, const std::string &Game,
                   std::function<int(const StudioEvents &)> Work) {
  auto Job = std::make_shared<StudioJob>();
  {
    std::lock_guard<std::mutex> Hold(State.Lock);
    if (State.Stopping) return StudioError(503, "the Studio is ending");
    if (State.BusyGames.count(Game))
      return StudioError(409, "another install or restore is working on " + Game);
    State.BusyGames.insert(Game);
    Job->Id = static_cast<int>(State.Jobs.size()) + 1;
    Job->Kind = Kind;
    Job->Game = Game;
    State.Jobs.push_back(Job);
  }
  StudioJob *J = Job.get();
  Job->Worker = std::thread([&State, J, Work] {
    const int Status = Work([J](const StudioJobEntry &Entry) {
      std::lock_guard<std::mutex> Hold(J->Lock);
      J->Entries.push_back(Entry);
    });
    {
      std::lock_guard<std::mutex> Hold(State.Lock);
      State.BusyGames.erase(J->Game);
    }
    std::lock_guard<std::mutex> Hold(J->Lock);
    J->Status = Status;
    J->Done = 1;
  });
  return StudioJsonAnswer(
      {{"job", Job->Id}, {"events", "/api/jobs/" + std::to_string(Job->Id) + "/events"}}, 202);
}

int Flag(const StudioJson &Request, const char *Key) {
  return Request.contains(Key) && Request[Key].is_boolean() && Request[Key].get<bool>();
}
} // namespace

std::string StudioGameOf(StudioState &State, const StudioJson &Request, std::string &Why) {
  if (!Request.contains("game") || !Request["game"].is_string()) {
    Why = "\"game\" must name a GP2 directory";
    return "";
  }
  const std::string Game = StudioExistingPath(State, Request["game"].get<std::string>(), Why);
  if (Game.empty()) return "";
  if (!HostIsRegularFile(HostLocate(Game, "GP2.EXE"))) {
    Why = Request["game"].get<std::string>() + " holds no GP2.EXE";
    return "";
  }
  return Game;
}

std::string StudioEvent(const std::string &Name, const std::string &Json) {
  return "event: " + Name + "\ndata: " + Json + "\n\n";
}

int StudioJobEvents(StudioState &State, int Id, size_t From, std::vector<std::string> &Events,
                    int &Done) {
  const auto Job = FindJob(State, Id);
  if (!Job) return 0;
  std::lock_guard<std::mutex> Hold(Job->Lock);
  auto Dump = [](const StudioJson &J) {
    return J.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  for (size_t k = From; k < Job->Entries.size(); ++k) {
    const StudioJobEntry &E = Job->Entries[k];
    Events.push_back(
        E.Kind == StudioJobEntry::File
            ? StudioEvent("file", Dump({{"n", k}, {"file", E.Text}, {"outcome", E.Outcome}}))
            : StudioEvent("line",
                          Dump({{"n", k},
                                {"text", E.Text},
                                {"stream", E.Kind == StudioJobEntry::Report ? "out" : "err"}})));
  }
  Done = Job->Done;
  if (Done)
    Events.push_back(StudioEvent("done", Dump({{"status", Job->Status},
                                               {"ok", Job->Status == 0},
                                               {"verdict", Verdict(Job->Kind, Job->Status)}})));
  return 1;
}

StudioAnswer StudioJobAnswer(StudioState &State, int Id) {
  const auto Job = FindJob(State, Id);
  if (!Job) return StudioError(404, "no such job");
  std::lock_guard<std::mutex> Hold(Job->Lock);
  StudioJson Lines = StudioJson::array(), Files = StudioJson::array();
  for (const StudioJobEntry &E : Job->Entries)
    if (E.Kind == StudioJobEntry::File)
      Files.push_back({{"file", E.Text}, {"outcome", E.Outcome}});
    else
      Lines.push_back(E.Text);
  StudioJson Answer = {{"job", Id},      {"kind", Job->Kind}, {"game", Job->Game},
                       {"lines", Lines}, {"files", Files},    {"done", Job->Done != 0}};
  Answer["status"] = Job->Done ? StudioJson(Job->Status) : StudioJson(nullptr);
  Answer["verdict"] = Job->Done ? StudioJson(Verdict(Job->Kind, Job->Status)) : StudioJson(nullptr);
  return StudioJsonAnswer(Answer);
}

StudioAnswer StudioStartInstall(StudioState &State, const StudioJson &Request) {
  std::string Why;
  if (!Request.contains("car_set") || !Request["car_set"].is_string())
    return StudioError(400, "\"car_set\" must name a car set");
  StudioInstallRequest Install;
  Install.CarSet = StudioExistingPath(State, Request["car_set"].get<std::string>(), Why);
  if (Install.CarSet.empty()) return StudioError(403, Why);
  if (!HostIsRegularFile(Install.CarSet)) return StudioError(400, "the car set is not a file");
  Install.Game = StudioGameOf(State, Request, Why);
  if (Install.Game.empty())
    return StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  const StudioJson Chosen = Request.contains("options") && Request["options"].is_object()
                                ? Request["options"]
                                : StudioJson::object();
  for (const OptionField &O : Options)
    if (Flag(Chosen, O.Key)) Install.Options.*O.Field = O.Value;
  Install.Options.DryRun = static_cast<uint8_t>(Flag(Request, "dry_run"));
  Install.Options.NoBackup = static_cast<uint8_t>(Flag(Request, "no_backup"));
  // An end of the Studio stops the run at its next safe point, no game file half-written.
  const auto Cancelled = [&State] {
    std::lock_guard<std::mutex> Hold(State.Lock);
    return State.Stopping;
  };
  return Start(State, Install.Options.DryRun ? "dry-run" : "install", Install.Game,
               [Install, Cancelled](const StudioEvents &Report) {
                 return StudioInstall(Install, Cancelled, Report);
               });
}

StudioAnswer StudioStartRestore(StudioState &State, const StudioJson &Request) {
  std::string Why;
  const std::string Game = StudioGameOf(State, Request, Why);
  if (Game.empty()) return StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  const int Original = Flag(Request, "original");
  const StudioConfig Config = State.Config;
  return Start(State, Original ? "restore-original" : "restore", Game,
               [Config, Game, Original](const StudioEvents &Report) {
                 return StudioRestore(Config, Game, Original, [&Report](const std::string &Line) {
                   Report({StudioJobEntry::Message, Line, ""});
                 });
               });
}

StudioAnswer StudioStore(StudioState &State, const std::string &GamePath, int History) {
  std::string Why;
  const std::string Game = StudioGameOf(State, StudioJson{{"game", GamePath}}, Why);
  if (Game.empty()) return StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  std::string Json;
  const int Kept = History ? StudioHistory(State.Config, Game, Json, Why)
                           : StudioStatus(State.Config, Game, Json, Why);
  // A store that cannot be read whole (damaged, a link in it) is refused as it is.
  if (!Kept) return StudioError(422, Why);
  StudioAnswer A;
  A.Body = Json;
  return A;
}

void StudioFinishJobs(StudioState &State) {
  std::vector<std::shared_ptr<StudioJob>> Jobs;
  {
    std::lock_guard<std::mutex> Hold(State.Lock);
    State.Stopping = 1;
    Jobs = State.Jobs;
  }
  for (const auto &Job : Jobs)
    if (Job->Worker.joinable()) Job->Worker.join();
}
