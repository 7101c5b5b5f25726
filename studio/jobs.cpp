// jobs.cpp - installs and restores, each on a thread of its own, their lines kept for the page
#include <memory>

#include "host/file.h"
#include "host/path.h"
#include "studio/operations.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"

namespace {
constexpr const char *Letters[][2] = {{"no_data", "-D"},     {"no_cars", "-C"},
                                      {"no_helmets", "-H"},  {"no_tyres", "-T"},
                                      {"no_settings", "-G"}, {"fix_greens", "-F"}};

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
                   std::function<int(const StudioReport &)> Work) {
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
    const int Status = Work([J](const std::string &Line) {
      std::lock_guard<std::mutex> Hold(J->Lock);
      J->Lines.push_back(Line);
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

std::string GameOf(StudioState &State, const StudioJson &Request, std::string &Why) {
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

int Flag(const StudioJson &Request, const char *Key) {
  return Request.contains(Key) && Request[Key].is_boolean() && Request[Key].get<bool>();
}
} // namespace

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
  for (size_t k = From; k < Job->Lines.size(); ++k)
    Events.push_back(StudioEvent("line", Dump({{"n", k}, {"text", Job->Lines[k]}})));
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
  StudioJson Answer = {{"job", Id},
                       {"kind", Job->Kind},
                       {"game", Job->Game},
                       {"lines", Job->Lines},
                       {"done", Job->Done != 0}};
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
  Install.Game = GameOf(State, Request, Why);
  if (Install.Game.empty())
    return StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  const StudioJson Options = Request.contains("options") && Request["options"].is_object()
                                 ? Request["options"]
                                 : StudioJson::object();
  for (const auto &L : Letters)
    if (Flag(Options, L[0])) Install.Letters.push_back(L[1]);
  Install.DryRun = Flag(Request, "dry_run");
  Install.NoBackup = Flag(Request, "no_backup");
  const StudioConfig Config = State.Config;
  return Start(State, Install.DryRun ? "dry-run" : "install", Install.Game,
               [Config, Install](const StudioReport &Report) {
                 return StudioInstall(Config, Install, Report);
               });
}

StudioAnswer StudioStartRestore(StudioState &State, const StudioJson &Request) {
  std::string Why;
  const std::string Game = GameOf(State, Request, Why);
  if (Game.empty()) return StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  const int Original = Flag(Request, "original");
  const StudioConfig Config = State.Config;
  return Start(State, Original ? "restore-original" : "restore", Game,
               [Config, Game, Original](const StudioReport &Report) {
                 return StudioRestore(Config, Game, Original, Report);
               });
}

StudioAnswer StudioStore(StudioState &State, const std::string &GamePath, int History) {
  std::string Why;
  const std::string Game = GameOf(State, StudioJson{{"game", GamePath}}, Why);
  if (Game.empty()) return StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  std::string Json;
  const int Kept = History ? StudioHistory(State.Config, Game, Json, Why)
                           : StudioStatus(State.Config, Game, Json, Why);
  if (!Kept) return StudioError(501, Why);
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
