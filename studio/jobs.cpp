// jobs.cpp - installs and restores, run on the Studio's job threads, their lines kept for the
// page and handed to whoever watches as they come
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>

#include "carset/carset.h"
#include "host/file.h"
#include "host/folder.h"
#include "host/path.h"
#include "studio/operations.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"

struct StudioJobThreads {
  boost::asio::thread_pool Pool{StudioJobThreadCount};
};

StudioState::StudioState() = default;

// Job threads hold a reference to this state, so they are joined here, before the members they use
// are destroyed.
StudioState::~StudioState() {
  StudioFinishJobs(*this);
}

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

// The shared pointer keeps the record alive after State.Lock is released, even if Prune drops it
// from the list meanwhile.
std::shared_ptr<StudioJob> FindJob(StudioState &State, int Id) {
  std::lock_guard<std::mutex> Hold(State.Lock);
  for (const auto &Job : State.Jobs)
    if (Job->Id == Id) return Job;
  return nullptr;
}

// Kinds other than "dry-run" and "install" get the restore wording, so "restore-original" with
// status 1 reads "Nothing or not everything was put back (status 1)."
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

// Called with Job.Lock held. That mutex is not recursive, so a Wake must not call back into
// StudioJobEvents or StudioUnwatchJob for the same job; it should only signal.
void Tell(StudioJob &Job) {
  for (const auto &[Number, Wake] : Job.Watchers)
    Wake();
}

// Forgets the oldest finished jobs beyond those kept; State.Lock held.
void Prune(StudioState &State) {
  size_t Finished = 0;
  for (const auto &Job : State.Jobs) {
    std::lock_guard<std::mutex> Hold(Job->Lock);
    Finished += Job->Done != 0;
  }
  // Jobs stand in the order they were started, so erasing from the front drops the oldest first.
  // Running jobs are stepped over and stay, however old: with two finished jobs too many in the
  // order done, running, done, the first and third go.
  for (auto It = State.Jobs.begin(); It != State.Jobs.end() && Finished > StudioKeptJobs;) {
    int Done;
    {
      std::lock_guard<std::mutex> Hold((*It)->Lock);
      Done = (*It)->Done;
    }
    if (Done) {
      It = State.Jobs.erase(It);
      --Finished;
    } else {
      ++It;
    }
  }
}

// Runs Work on a job thread as job Kind on Game, one at a time per game directory.
StudioAnswer Start(StudioState &State, const std::string &Kind, const std::string &Game,
                   std::function<int(const StudioEvents &)> Work, int Draft = 0) {
  auto Job = std::make_shared<StudioJob>();
  {
    // The stop check, the busy check and the claim on the game share one hold of the lock, so two
    // requests for the same game cannot both pass.
    std::lock_guard<std::mutex> Hold(State.Lock);
    if (State.Stopping) return StudioError(503, "the Studio is ending");
    if (State.BusyGames.count(Game))
      return StudioError(409, "another install or restore is working on " + Game);
    State.BusyGames.insert(Game);
    Job->Id = State.NextJob++;
    Job->Kind = Kind;
    Job->Game = Game;
    Prune(State);
    State.Jobs.push_back(Job);
    if (!State.Threads) State.Threads = std::make_unique<StudioJobThreads>();
  }
  // The closure owns a share of the job, but only refers to State, which must therefore outlive
  // the pool's work.
  boost::asio::post(State.Threads->Pool, [&State, Job, Work = std::move(Work)] {
    StudioJob *J = Job.get();
    const int Status = Work([J](const StudioJobEntry &Entry) {
      // The entry is added and the watchers are told under one lock, so a woken reader finds the
      // entry already there.
      std::lock_guard<std::mutex> Hold(J->Lock);
      J->Entries.push_back(Entry);
      Tell(*J);
    });
    {
      // The game is released before the job is marked done, so a client that starts another run on
      // seeing "done" is not refused with 409 because of this one. The two locks are taken in
      // turn, never nested.
      std::lock_guard<std::mutex> Hold(State.Lock);
      State.BusyGames.erase(J->Game);
    }
    std::lock_guard<std::mutex> Hold(J->Lock);
    J->Status = Status;
    J->Done = 1;
    Tell(*J);
  });
  StudioJson Answer = {{"job", Job->Id},
                       {"events", "/api/jobs/" + std::to_string(Job->Id) + "/events"}};
  if (Draft) Answer["draft"] = true;
  return StudioJsonAnswer(Answer, 202);
}

// Only a JSON true counts: a missing key, the number 1 or the string "true" all give 0.
int Flag(const StudioBody &Request, const char *Key) {
  const auto Found = Request.find(Key);
  return Found != Request.end() && Found->is_boolean() && Found->get<bool>();
}

StudioAnswer Store(StudioState &State, const StudioCall &Call, int History) {
  const std::string &Game = Call.Place("game").Path;
  std::string Json, Why;
  const int Kept = History ? StudioHistory(State.Config, Game, Json, Why)
                           : StudioStatus(State.Config, Game, Json, Why);
  // A store that cannot be read whole (damaged, a link in it) is refused as it is.
  if (!Kept) return StudioError(422, Why);
  StudioAnswer A;
  A.Body = Json;
  return A;
}
} // namespace

std::string StudioEvent(const std::string &Name, const std::string &Json) {
  return "event: " + Name + "\ndata: " + Json + "\n\n";
}

// Appends the entries from index From on, then the closing event if the job is done. Each "n" is
// the entry's index, so a reader resumes at the last n plus one: From 3 with five entries gives n
// 3 and 4. A finished job gives "done" on each call, even when no entries remain. Returns 0 for an
// unknown job.
int StudioJobEvents(StudioState &State, int Id, size_t From, std::vector<std::string> &Events,
                    int &Done) {
  const auto Job = FindJob(State, Id);
  if (!Job) return 0;
  std::lock_guard<std::mutex> Hold(Job->Lock);
  auto Dump = [](const StudioJson &J) {
    // Without indentation the JSON stays on one line, as the single data field of an event needs.
    // Invalid UTF-8 in a message is replaced, where the default handler would throw.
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

// Wake is called only for what happens after it is registered, and a job already done calls it no
// more. A caller must therefore read the events once after registering, or it may wait for
// nothing.
int StudioWatchJob(StudioState &State, int Id, std::function<void()> Wake) {
  const auto Job = FindJob(State, Id);
  if (!Job) return 0;
  std::lock_guard<std::mutex> Hold(Job->Lock);
  const int Number = Job->NextWatcher++;
  Job->Watchers.emplace(Number, std::move(Wake));
  return Number;
}

void StudioUnwatchJob(StudioState &State, int Id, int Watch) {
  const auto Job = FindJob(State, Id);
  if (!Job) return;
  // Tell runs under this same lock, so once this returns the Wake is neither running nor called
  // again.
  std::lock_guard<std::mutex> Hold(Job->Lock);
  Job->Watchers.erase(Watch);
}

StudioAnswer StudioJobRoute(StudioState &State, const StudioCall &Call) {
  std::string Rest = Call.Tail;
  int Events = 0;
  // "12/events" becomes "12" with Events set. A bare "/events" is not longer than seven
  // characters, stays as it is and fails the digit check below.
  if (Rest.size() > 7 && Rest.compare(Rest.size() - 7, 7, "/events") == 0) {
    Events = 1;
    Rest.resize(Rest.size() - 7);
  }
  // At most nine digits, so the largest value, 999999999, fits a 32-bit int and std::stoi cannot
  // throw.
  if (Rest.empty() || Rest.size() > 9 || Rest.find_first_not_of("0123456789") != std::string::npos)
    return StudioError(404, "no such job");
  const auto Job = FindJob(State, std::stoi(Rest));
  if (!Job) return StudioError(404, "no such job");
  if (Events) {
    StudioAnswer A;
    // No events are written here: the answer only names the job in EventsOf, and their text comes
    // from StudioJobEvents.
    A.ContentType = "text/event-stream";
    A.EventsOf = Job->Id;
    return A;
  }
  std::lock_guard<std::mutex> Hold(Job->Lock);
  StudioJson Lines = StudioJson::array(), Files = StudioJson::array();
  for (const StudioJobEntry &E : Job->Entries)
    if (E.Kind == StudioJobEntry::File)
      Files.push_back({{"file", E.Text}, {"outcome", E.Outcome}});
    else
      Lines.push_back(E.Text);
  StudioJson Answer = {{"job", Job->Id}, {"kind", Job->Kind}, {"game", Job->Game},
                       {"lines", Lines}, {"files", Files},    {"done", Job->Done != 0}};
  // Status and verdict are null until the job is done, so a running job cannot be taken for one
  // that ended with status 0.
  Answer["status"] = Job->Done ? StudioJson(Job->Status) : StudioJson(nullptr);
  Answer["verdict"] = Job->Done ? StudioJson(Verdict(Job->Kind, Job->Status)) : StudioJson(nullptr);
  return StudioJsonAnswer(Answer);
}

StudioAnswer StudioStartInstall(StudioState &State, const StudioCall &Call) {
  const StudioPlace &CarSet = Call.Place("car_set");
  // Read once, through the handle the gate opened: the install reads no name again.
  std::vector<uint8_t> Bytes;
  // A car set that cannot be read is refused at once, before any job exists or the game is marked
  // busy.
  if (const HostError E = HostReadFileAt(CarSet.Folder, CarSet.Name, CarSetMaxBytes, Bytes))
    return StudioRefusal(E);
  return StudioRunInstall(State, Call, std::move(Bytes), 0);
}

StudioAnswer StudioRunInstall(StudioState &State, const StudioCall &Call,
                              std::vector<uint8_t> Bytes, int Draft) {
  StudioInstallRequest Install;
  // The bytes are named as the car set they were read or built from: the run's messages and
  // the installation's history name the car set the user knows.
  Install.CarSet = Call.Place("car_set").Path;
  Install.CarSetBytes = std::move(Bytes);
  Install.Game = Call.Place("game").Path;
  const auto Given = Call.Json.find("options");
  const StudioBody Chosen =
      Given != Call.Json.end() && Given->is_object() ? *Given : StudioBody::object();
  // A true flag writes the row's Value and anything else leaves the default: "no_cars": true sets
  // PatchCars to 0, while "no_cars": false changes nothing.
  for (const OptionField &O : Options)
    if (Flag(Chosen, O.Key)) Install.Options.*O.Field = O.Value;
  // These two are read from the top level of the request, not from its "options" object.
  Install.Options.DryRun = static_cast<uint8_t>(Flag(Call.Json, "dry_run"));
  Install.Options.NoBackup = static_cast<uint8_t>(Flag(Call.Json, "no_backup"));
  // An end of the Studio stops the run at its next safe point, no game file half-written.
  const auto Cancelled = [&State] {
    // The run calls this from its job thread, so State.Lock must not be held while waiting for a
    // job.
    std::lock_guard<std::mutex> Hold(State.Lock);
    return State.Stopping;
  };
  return Start(
      State, Install.Options.DryRun ? "dry-run" : "install", Install.Game,
      [Install, Cancelled](const StudioEvents &Report) {
        return StudioInstall(Install, Cancelled, Report);
      },
      Draft);
}

StudioAnswer StudioStartRestore(StudioState &State, const StudioCall &Call) {
  // Game and the configuration are copied into the closure, as the job can run after this call has
  // returned.
  const std::string Game = Call.Place("game").Path;
  const int Original = Flag(Call.Json, "original");
  const StudioConfig Config = State.Config;
  return Start(State, Original ? "restore-original" : "restore", Game,
               [Config, Game, Original](const StudioEvents &Report) {
                 // Restore lines come as plain text and are all stored as messages: they stream as
                 // "err", and the job's "files" list stays empty.
                 return StudioRestore(Config, Game, Original, [&Report](const std::string &Line) {
                   Report({StudioJobEntry::Message, Line, ""});
                 });
               });
}

StudioAnswer StudioHistoryRoute(StudioState &State, const StudioCall &Call) {
  return Store(State, Call, 1);
}

StudioAnswer StudioStatusRoute(StudioState &State, const StudioCall &Call) {
  return Store(State, Call, 0);
}

void StudioFinishJobs(StudioState &State) {
  StudioJobThreads *Threads;
  {
    std::lock_guard<std::mutex> Hold(State.Lock);
    State.Stopping = 1;
    Threads = State.Threads.get();
  }
  // Joined with State.Lock released, since running jobs need it to see Stopping and to release
  // their game; holding it would deadlock. The join waits for queued jobs too. Installs can stop
  // early through Cancelled, but a restore is given no such check and runs to its end.
  if (Threads) Threads->Pool.join();
}
