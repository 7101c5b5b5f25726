// routes.h - the API's routes, each a function of the Studio's state and the request
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "studio/api.h"

using StudioJson = nlohmann::ordered_json;

// The query of a target, percent-decoded: "a=1&b=x%20y" as {a: 1, b: "x y"}.
std::map<std::string, std::string> StudioQuery(const std::string &Target);
// An answer of Status with {"error": Why}.
StudioAnswer StudioError(int Status, const std::string &Why);
StudioAnswer StudioJsonAnswer(const StudioJson &Json, int Status = 200);

std::string StudioBase64(const std::string &Bytes);
// 0 when Text is not base64.
int StudioFromBase64(const std::string &Text, std::string &Bytes);

struct LookCarSet;
// Reads the car set for the Studio, a damaged trailer taken; 0 with Why (the command line's
// message) when it cannot be read. A damaged trailer is told in Damage with 1.
int StudioReadCarSet(const std::string &Path, LookCarSet &Set, std::string &Damage);
// The car set at Path of a request, under the folders, read: its resolved path in Resolved. 0
// with the answer to give otherwise (403 outside the folders, 404 missing, 422 damaged).
int StudioOpenCarSet(StudioState &State, const std::string &Path, LookCarSet &Set,
                     std::string &Resolved, StudioAnswer &Refusal);

// GET /api/library
StudioAnswer StudioLibrary(StudioState &State);
// GET /api/carset?path=P
StudioAnswer StudioCarSet(StudioState &State, const std::string &Path);
// GET /api/carset/picture?path=P&index=N&fix=0|1
StudioAnswer StudioPicture(StudioState &State, const std::string &Path, const std::string &Index,
                           const std::string &Fix);
// GET /api/carset/pictures?path=P&fix=0|1: every picture at once, {"pictures": [{index, bmp}]}
StudioAnswer StudioPictures(StudioState &State, const std::string &Path, const std::string &Fix);
// POST /api/picture/preview?index=N, the picture as the body
StudioAnswer StudioPreview(const std::string &Index, const std::string &Picture);
// POST /api/carset/check {path, edits}
StudioAnswer StudioCheck(StudioState &State, const StudioJson &Request);
// POST /api/carset/save {path, edits, pictures, out, overwrite}
StudioAnswer StudioSave(StudioState &State, const StudioJson &Request);
// POST /api/install, /api/restore; GET /api/jobs/N
StudioAnswer StudioStartInstall(StudioState &State, const StudioJson &Request);
StudioAnswer StudioStartRestore(StudioState &State, const StudioJson &Request);
StudioAnswer StudioJobAnswer(StudioState &State, int Id);
// The GP2 directory that Request["game"] names, resolved under the folders; "" with Why.
std::string StudioGameOf(StudioState &State, const StudioJson &Request, std::string &Why);
// GET /api/game/picture?game=G&index=N: the artwork of the installed JAM file of picture N
StudioAnswer StudioGamePicture(StudioState &State, const std::string &Game,
                               const std::string &Index);
// GET /api/history?game=G, /api/status?game=G
StudioAnswer StudioStore(StudioState &State, const std::string &Game, int History);

// The page's files, embedded at build time: null for a path that is none of them.
struct StudioAsset {
  const char *Path; // "/", "/app.js"...
  const char *Type;
  const unsigned char *Bytes;
  unsigned long Size;
};
const StudioAsset *StudioFindAsset(const std::string &Path);
