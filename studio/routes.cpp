// routes.cpp - the route table: what each route takes, where the files it names must lie, and
// its handler; and the one table of statuses for the kinds of refusal
#include "studio/routes.h"

#include <utility>

#include "studio/capture.h"
#include "studio/state.h"
#include "studio/views.h"

namespace {
using K = StudioPlaceKind;
// Query and Body build one parameter of a row; being constexpr, they let the whole route table be
// a compile-time constant.
constexpr StudioParam Query(const char *Name, StudioPlaceKind Kind) {
  return {Name, StudioFrom::Query, Kind};
}
constexpr StudioParam Body(const char *Name, StudioPlaceKind Kind) {
  return {Name, StudioFrom::Body, Kind};
}
constexpr StudioBodyKind NoBody = StudioBodyKind::None, Json = StudioBodyKind::Json,
                         Bytes = StudioBodyKind::Bytes;

// Each row gives path, prefix flag, method, body cap, body kind, parameters and handler, in that
// order. Parameters left out keep a null Name, which marks them as absent. A path that answers two
// methods has two rows, as /api/paint does. StudioFindRoute takes the first row that fits, so a
// prefix row hides a longer exact path of the same method placed after it.
constexpr StudioRoute Routes[] = {
    {"/api/library", 0, "GET", 0, NoBody, {}, StudioLibrary},
    {"/api/library/folder",
     0,
     "POST",
     StudioJsonLimit,
     Json,
     {Body("folder", K::NewFolder)},
     StudioAddFolder},
    {"/api/carset", 0, "GET", 0, NoBody, {Query("path", K::CarSet)}, StudioCarSet},
    {"/api/carset/picture", 0, "GET", 0, NoBody, {Query("path", K::CarSet)}, StudioPicture},
    {"/api/carset/pictures", 0, "GET", 0, NoBody, {Query("path", K::CarSet)}, StudioPictures},
    {"/api/picture/preview", 0, "POST", StudioPictureLimit, Bytes, {}, StudioPreview},
    {"/api/carset/check", 0, "POST", StudioJsonLimit, Json, {Body("path", K::CarSet)}, StudioCheck},
    // A save carries its dropped pictures in the body, base64.
    {"/api/carset/save",
     0,
     "POST",
     StudioCarSetLimit,
     Json,
     {Body("path", K::CarSet), Body("out", K::SaveTarget)},
     StudioSave},
    {"/api/install",
     0,
     "POST",
     StudioJsonLimit,
     Json,
     {Body("car_set", K::CarSet), Body("game", K::Game)},
     StudioStartInstall},
    {"/api/restore", 0, "POST", StudioJsonLimit, Json, {Body("game", K::Game)}, StudioStartRestore},
    {"/api/jobs/", 1, "GET", 0, NoBody, {}, StudioJobRoute},
    {"/api/game/picture", 0, "GET", 0, NoBody, {Query("game", K::Game)}, StudioGamePicture},
    {"/api/history", 0, "GET", 0, NoBody, {Query("game", K::Game)}, StudioHistoryRoute},
    {"/api/status", 0, "GET", 0, NoBody, {Query("game", K::Game)}, StudioStatusRoute},
    // The page's views.
    {"/api/hello", 0, "GET", 0, NoBody, {}, StudioHello},
    {"/api/carset/indexes", 0, "GET", 0, NoBody, {Query("path", K::CarSet)}, StudioIndexes},
    {"/api/carset/derive",
     0,
     "POST",
     StudioJsonLimit,
     Json,
     {Body("path", K::CarSet)},
     StudioDerive},
    {"/api/palette", 0, "GET", 0, NoBody, {}, StudioPaletteFile},
    {"/api/picture/export", 0, "POST", StudioPictureLimit, Bytes, {}, StudioExport},
    {"/api/picture/map", 0, "POST", StudioPictureLimit, Bytes, {}, StudioMap},
    {"/api/game/jams", 0, "GET", 0, NoBody, {Query("game", K::Game)}, StudioGameJams},
    {"/api/game/jam", 0, "GET", 0, NoBody, {Query("game", K::Game)}, StudioGameJam},
    // A draft carries its dropped pictures in the body, as a save does.
    {"/api/install/draft",
     0,
     "POST",
     StudioCarSetLimit,
     Json,
     {Body("car_set", K::CarSet), Body("game", K::Game)},
     StudioInstallDraft},
    {"/api/paint", 0, "POST", StudioPictureLimit, Bytes, {}, StudioPaintStart},
    {"/api/paint", 0, "GET", 0, NoBody, {}, StudioPaintState},
    {"/api/capture",
     0,
     "POST",
     StudioJsonLimit,
     Json,
     {Body("game", K::Game), Body("out", K::SaveTarget)},
     StudioCapture},
};

struct KindStatus {
  HostErrorKind Kind;
  int Status;
};
constexpr KindStatus Statuses[] = {
    {HostErrorKind::None, 200},    {HostErrorKind::NotFound, 404},   {HostErrorKind::Outside, 403},
    {HostErrorKind::Link, 403},    {HostErrorKind::NotRegular, 409}, {HostErrorKind::Exists, 409},
    {HostErrorKind::Damaged, 422}, {HostErrorKind::Busy, 409},       {HostErrorKind::Refused, 400},
    {HostErrorKind::Io, 500},
};
// Ten rows stand against an Io of value 9. A kind added before Io without a row stops the build
// here, as long as Io stays the last of the enum. The count can't tell a kind listed twice from
// one left out.
static_assert(std::size(Statuses) == static_cast<size_t>(HostErrorKind::Io) + 1);
} // namespace

int StudioStatusOf(HostErrorKind Kind) {
  for (const KindStatus &Row : Statuses)
    if (Row.Kind == Kind) return Row.Status;
  // Reached only by a value with no row above.
  return 500;
}

StudioAnswer StudioRefusal(const HostError &Refusal) {
  return StudioError(StudioStatusOf(Refusal.Kind), Refusal.Why);
}

const StudioRoute *StudioFindRoute(const std::string &Path, const std::string &Method) {
  const StudioRoute *Found = nullptr;
  // The table has no HEAD rows, so HEAD finds the GET row; a caller that compares methods must
  // make the same allowance.
  const std::string Asked = Method == "HEAD" ? "GET" : Method;
  for (const StudioRoute &Row : Routes)
    if (Row.Prefix ? Path.rfind(Row.Path, 0) == 0 : Path == Row.Path) {
      // The path fits. With Prefix it need only begin the asked one: "/api/jobs/7" fits
      // "/api/jobs/", "/api/jobs" does not.
      if (Asked == Row.Method) return &Row;
      // Keeps the first row of the path in case no row has the method. DELETE /api/paint gives its
      // POST row, so a non-null result doesn't mean that the method fits.
      if (!Found) Found = &Row;
    }
  return Found;
}

// The span points at a constant of static storage, so it stays valid for the whole run.
std::span<const StudioRoute> StudioRoutes() {
  return Routes;
}

// A key given with an empty value and a key not given look the same here; a caller that must tell
// them apart has to search Query itself.
std::string StudioCall::Get(const std::string &Key) const {
  const auto Found = Query.find(Key);
  return Found == Query.end() ? std::string() : Found->second;
}

// The map's at() throws std::out_of_range for a name that was never resolved, so a handler may ask
// only for names in its own row. The reference lives as long as the call does.
const StudioPlace &StudioCall::Place(const std::string &Name) const {
  return Places.at(Name);
}
