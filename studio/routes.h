// routes.h - the API's routes: one table of what each takes, and the handlers it names
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/result.h"
#include "host/error.h"
#include "host/folder.h"
#include "report/report.h"
#include "studio/api.h"

// What the Studio answers, its keys in the order written.
using StudioJson = nlohmann::ordered_json;
// A request's body: its keys looked up through a map, so that neither reading nor looking into
// a body of many keys costs more than its size times a logarithm.
using StudioBody = nlohmann::json;

// The query of a target, percent-decoded: "a=1&b=x%20y" as {a: 1, b: "x y"}.
std::map<std::string, std::string> StudioQuery(const std::string &Target);
// An answer of Status with {"error": Why}.
StudioAnswer StudioError(int Status, const std::string &Why);
StudioAnswer StudioJsonAnswer(const StudioJson &Json, int Status = 200);
// The same for an answer built of many keys, which needs no order.
StudioAnswer StudioBodyAnswer(const StudioBody &Json, int Status = 200);
// The status of each kind of refusal, in one table.
int StudioStatusOf(HostErrorKind Kind);
// The answer to a refusal: its status by its kind, its reason as the error.
StudioAnswer StudioRefusal(const HostError &Refusal);

std::string StudioBase64(const std::string &Bytes);
// 0 when Text is not base64.
int StudioFromBase64(const std::string &Text, std::string &Bytes);

// The folder a parameter that names a file must lie in, and what it must be.
enum class StudioPlaceKind {
  CarSet,     // an existing car set file under the Studio's folders
  Game,       // a GP2 directory (it holds GP2.EXE) under the Studio's folders
  SaveTarget, // a car set to write: in a folder under the Studio's folders that belongs to no
              // installation, and new, or an existing car set
  NewFolder,  // an existing folder anywhere, which the user adds to the Studio's folders
};
// Where a route's parameter is found.
enum class StudioFrom { Query, Body };
struct StudioParam {
  const char *Name = nullptr; // null: no parameter
  StudioFrom From = StudioFrom::Query;
  StudioPlaceKind Kind = StudioPlaceKind::CarSet;
};

// A parameter that names a file, resolved once by the gate, and opened: what it names is read
// and written through Folder, never again by its path, so that a folder swapped for a link
// meanwhile leads nowhere.
struct StudioPlace {
  std::string Given; // as the request names it
  std::string Path;  // resolved, for messages and for the readers that take a path
  HostFolder Folder; // the folder it lies in; for a kind that is a folder, the folder itself
  std::string Name;  // its name in Folder; "" for a kind that is a folder
};

// One request as its handler sees it, past the gate.
struct StudioCall {
  const StudioRequest *Request = nullptr;
  std::map<std::string, std::string> Query;
  StudioBody Json = StudioBody::object(); // the body of a route that takes JSON, an object
  std::string Tail;                       // what follows the path of a route of a prefix
  std::map<std::string, StudioPlace> Places;
  // The query's value for Key, "" when it has none.
  std::string Get(const std::string &Key) const;
  // The parameter Name of the route's row, resolved (the gate refused the request otherwise).
  const StudioPlace &Place(const std::string &Name) const;
};

using StudioHandler = StudioAnswer (*)(StudioState &, const StudioCall &);
enum class StudioBodyKind { None, Json, Bytes };
struct StudioRoute {
  const char *Path;
  int Prefix; // 1: every path that starts with Path, the rest in StudioCall::Tail
  const char *Method;
  uint64_t BodyCap;
  StudioBodyKind Body;
  std::array<StudioParam, 2> Params;
  StudioHandler Handler;
};
// The route of a path for Method, else one of the path for another method (which the gate
// answers 405); null when there is none.
const StudioRoute *StudioFindRoute(const std::string &Path, const std::string &Method);
std::span<const StudioRoute> StudioRoutes();

struct LookCarSet;
struct PackInput;
// Reads the car set of Place for the Studio, through its folder's handle, a damaged trailer
// taken (the page is told of it); 0 with the answer to give when it cannot be read (by the kind
// of refusal, 422 with the command line's message when it is no car set).
int StudioReadCarSet(const StudioPlace &Place, LookCarSet &Set, StudioAnswer &Refusal);

// A command's messages kept line by line for an answer, its blank lines left out.
struct StudioLinesReporter : Reporter {
  std::vector<std::string> Lines;
  void Say(const std::string &Text) override;
  void Print(const std::string &Text) override { Say(Text); }
  void Banner() override {}
  void Usage() override {}
};

// A command's result as the page reads it: "written" (the first file), "files", "status",
// "lines", and the refusal by kind and reason ("refusal", "error" its first line) with the status
// of its kind.
StudioAnswer StudioResultAnswer(const CommandResult &Done, const std::vector<std::string> &Lines);

// The draft of a request ({edits, pictures} of the car set Set) as the input of the car set
// writer: the edited values checked as --pack checks them, then the pictures dropped. 0 with the
// answer to give when an edit or a picture is refused.
int StudioDraftValues(const LookCarSet &Set, const StudioBody &Request, PackInput &Input,
                      StudioAnswer &Refusal);
int StudioDraftPictures(const LookCarSet &Set, const StudioBody &Request, PackInput &Input,
                        StudioAnswer &Refusal);

// The install that Call asks for ({car_set, game, dry_run, no_backup, options}, its places
// resolved) of the car set Bytes, named as Call's car set, started as a job on the pool; a draft's
// answer says it is one.
StudioAnswer StudioRunInstall(StudioState &State, const StudioCall &Call,
                              std::vector<uint8_t> Bytes, int Draft);

// GET /api/library
StudioAnswer StudioLibrary(StudioState &State, const StudioCall &Call);
// POST /api/library/folder {folder}: one more folder to look in
StudioAnswer StudioAddFolder(StudioState &State, const StudioCall &Call);
// GET /api/carset?path=P
StudioAnswer StudioCarSet(StudioState &State, const StudioCall &Call);
// GET /api/carset/picture?path=P&index=N&fix=0|1
StudioAnswer StudioPicture(StudioState &State, const StudioCall &Call);
// GET /api/carset/pictures?path=P&fix=0|1: every picture at once, {"pictures": [{index, bmp}]}
StudioAnswer StudioPictures(StudioState &State, const StudioCall &Call);
// POST /api/picture/preview?index=N, the picture as the body
StudioAnswer StudioPreview(StudioState &State, const StudioCall &Call);
// POST /api/carset/check {path, edits}
StudioAnswer StudioCheck(StudioState &State, const StudioCall &Call);
// POST /api/carset/save {path, edits, pictures, out, overwrite}
StudioAnswer StudioSave(StudioState &State, const StudioCall &Call);
// POST /api/install {car_set, game, ...}, /api/restore {game, original}
StudioAnswer StudioStartInstall(StudioState &State, const StudioCall &Call);
StudioAnswer StudioStartRestore(StudioState &State, const StudioCall &Call);
// GET /api/jobs/N and /api/jobs/N/events
StudioAnswer StudioJobRoute(StudioState &State, const StudioCall &Call);
// GET /api/game/picture?game=G&index=N: the artwork of the installed JAM file of picture N
StudioAnswer StudioGamePicture(StudioState &State, const StudioCall &Call);
// GET /api/history?game=G, /api/status?game=G
StudioAnswer StudioHistoryRoute(StudioState &State, const StudioCall &Call);
StudioAnswer StudioStatusRoute(StudioState &State, const StudioCall &Call);

// The page's files, embedded at build time: null for a path that is none of them.
struct StudioAsset {
  const char *Path; // "/", "/app.js"...
  const char *Type;
  const unsigned char *Bytes;
  unsigned long Size;
};
const StudioAsset *StudioFindAsset(const std::string &Path);
