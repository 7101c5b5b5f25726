// api.cpp - the Studio's requests: the checks every request passes, then its route
#include "studio/api.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <map>

#include <boost/beast/core/detail/base64.hpp>

#include "host/dir.h"
#include "host/random.h"
#include "host/resolve.h"
#include "studio/capture.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"
#include "studio/views.h"

namespace {
// Turns one HTTP request into one answer. StudioHandle calls Handle, which checks the Host, the
// token, then the method and the Origin of a POST, and only after that reaches Route or a page
// asset; a std::exception on the way becomes a 500, and the page headers are added last. The port
// and token in StudioState tie the parts together: StudioPrepare makes the token, StudioAddress
// puts it in the printed address, and Handle takes it from the URL, a bearer header or a cookie.
// StudioPrepare has to succeed first, since an empty token matches nothing.
constexpr const char *PageHeaders[][2] = {
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' data: blob:; style-src 'self'; script-src 'self'; "
     "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

// Both the reading of the cookie and the redirect that sets it build the name here, so they agree:
// port 8080 gives velmora_studio_8080.
std::string CookieName(const StudioState &State) {
  // Cookies do not keep ports apart: each Studio names its own.
  return "velmora_studio_" + std::to_string(State.Port);
}

// Compares in a time that does not tell how much of a guess was right.
int SameSecret(const std::string &Given, const std::string &Token) {
  // A wrong length returns at once, so only the length can show in the time taken. The empty token
  // is refused because an empty guess would otherwise equal it.
  if (Given.size() != Token.size() || Token.empty()) return 0;
  unsigned char Diff = 0;
  // XOR leaves a bit wherever two bytes differ and OR keeps it, so the loop runs to the end
  // wherever the first difference lies.
  for (size_t k = 0; k < Token.size(); ++k)
    Diff |= static_cast<unsigned char>(Given[k] ^ Token[k]);
  return Diff == 0;
}

// The whole text must match, port included: with port 8080, "localhost:8080" passes while
// "localhost" and "localhost:80" do not.
int HostAllowed(const StudioState &State, const std::string &Host) {
  const std::string Port = ":" + std::to_string(State.Port);
  return Host == "127.0.0.1" + Port || Host == "[::1]" + Port || Host == "localhost" + Port;
}

std::string Trimmed(std::string Text) {
  const size_t First = Text.find_first_not_of(" \t");
  if (First == std::string::npos) return "";
  const size_t Last = Text.find_last_not_of(" \t");
  return Text.substr(First, Last - First + 1);
}

// Walks the pairs between semicolons and returns the first value under this Studio's name. The '='
// must follow the name directly, or port 80 would take the cookie of port 8080.
std::string CookieToken(const StudioState &State, const std::string &Cookies) {
  const std::string Name = CookieName(State);
  size_t At = 0;
  // At may equal the size, where substr still gives an empty text; the last pair sets At one past
  // the size, which ends the loop.
  while (At <= Cookies.size()) {
    size_t End = Cookies.find(';', At);
    if (End == std::string::npos) End = Cookies.size();
    const std::string Pair = Trimmed(Cookies.substr(At, End - At));
    if (Pair.size() > Name.size() && Pair.compare(0, Name.size(), Name) == 0 &&
        Pair[Name.size()] == '=')
      return Pair.substr(Name.size() + 1);
    At = End + 1;
  }
  return "";
}

// The scheme is matched in this exact case and needs something after it; anything else gives an
// empty token, which SameSecret refuses.
std::string BearerToken(const std::string &Authorization) {
  const std::string Scheme = "Bearer ";
  if (Authorization.size() <= Scheme.size() || Authorization.compare(0, Scheme.size(), Scheme))
    return "";
  return Trimmed(Authorization.substr(Scheme.size()));
}

// Without a '?' find gives npos and substr keeps the whole target. The path is not
// percent-decoded, so routes compare it as sent.
std::string PathOf(const std::string &Target) {
  return Target.substr(0, Target.find('?'));
}

StudioAnswer Forbidden(const std::string &Why) {
  return StudioError(403, Why);
}

StudioAnswer Route(StudioState &State, const StudioRequest &Request, const std::string &Path,
                   int Post) {
  const auto Query = StudioQuery(Request.Target);
  // A missing key and an empty value both come back as an empty string, so the handlers cannot
  // tell them apart.
  auto Get = [&](const char *Key) {
    const auto Found = Query.find(Key);
    return Found == Query.end() ? std::string() : Found->second;
  };
  // GET routes.
  struct GetRoute {
    const char *Path;
    // 1 takes POST, 0 takes GET, and -1 takes either, leaving the branch below to choose by Post.
    int IsPost;
  };
  // Each path here needs its own branch below: one without it would run on to the restore at the
  // bottom if its body were a JSON object.
  static constexpr GetRoute Routes[] = {
      {"/api/library", 0},        {"/api/carset", 0},       {"/api/carset/picture", 0},
      {"/api/history", 0},        {"/api/status", 0},       {"/api/picture/preview", 1},
      {"/api/carset/check", 1},   {"/api/carset/save", 1},  {"/api/install", 1},
      {"/api/restore", 1},        {"/api/game/picture", 0}, {"/api/carset/pictures", 0},
      {"/api/carset/indexes", 0}, {"/api/palette", 0},      {"/api/picture/export", 1},
      {"/api/picture/map", 1},    {"/api/game/jams", 0},    {"/api/game/jam", 0},
      {"/api/install/draft", 1},  {"/api/paint", -1},       {"/api/carset/derive", 1},
      {"/api/hello", 0},          {"/api/capture", 1},
  };
  // Stays -1 for an unknown path, which gives 404 before the method is compared. An either-method
  // route copies Post, so the 405 test passes. HEAD has Post 0 and counts as GET.
  int Known = -1;
  for (const GetRoute &R : Routes)
    if (Path == R.Path) Known = R.IsPost < 0 ? Post : R.IsPost;
  const int IsJob = Path.rfind("/api/jobs/", 0) == 0;
  if (IsJob) Known = 0;
  if (Known < 0) return StudioError(404, "no such route: " + Path);
  if (Known != Post) return StudioError(405, Path + (Known ? " takes POST" : " takes GET"));

  if (IsJob) {
    // 10 is the length of "/api/jobs/". From "/api/jobs/12/events" this leaves "12/events", and
    // cutting the 7 characters of "/events" leaves "12".
    std::string Rest = Path.substr(10);
    int Events = 0;
    if (Rest.size() > 7 && Rest.compare(Rest.size() - 7, 7, "/events") == 0) {
      Events = 1;
      Rest.resize(Rest.size() - 7);
    }
    // Nine digits at most, so the largest number is 999999999, which fits a 32-bit int and keeps
    // std::stoi from throwing.
    if (Rest.empty() || Rest.size() > 9 ||
        Rest.find_first_not_of("0123456789") != std::string::npos)
      return StudioError(404, "no such job");
    const int Id = std::stoi(Rest);
    if (!Events) return StudioJobAnswer(State, Id);
    // This call only finds out whether the job exists; the events it collects are dropped. The
    // answer carries the job's number in EventsOf, with no body of its own.
    std::vector<std::string> None;
    int Done = 0;
    if (!StudioJobEvents(State, Id, 0, None, Done)) return StudioError(404, "no such job");
    StudioAnswer A;
    A.ContentType = "text/event-stream";
    A.EventsOf = Id;
    return A;
  }
  if (Path == "/api/library") return StudioLibrary(State);
  if (Path == "/api/hello") return StudioHello(State);
  if (Path == "/api/carset") return StudioCarSet(State, Get("path"));
  if (Path == "/api/carset/picture")
    return StudioPicture(State, Get("path"), Get("index"), Get("fix"));
  if (Path == "/api/carset/pictures") return StudioPictures(State, Get("path"), Get("fix"));
  if (Path == "/api/game/picture") return StudioGamePicture(State, Get("game"), Get("index"));
  if (Path == "/api/history" || Path == "/api/status")
    return StudioStore(State, Get("game"), Path == "/api/history");
  if (Path == "/api/picture/preview") return StudioPreview(Get("index"), Request.Body);
  if (Path == "/api/carset/indexes") return StudioIndexes(State, Get("path"), Get("fix"));
  if (Path == "/api/palette") return StudioPaletteFile(Get("format"));
  if (Path == "/api/picture/export")
    return StudioExport(Get("width"), Get("format"), Get("name"), Request.Body);
  if (Path == "/api/picture/map") return StudioMap(Get("index"), Get("dither"), Request.Body);
  if (Path == "/api/game/jams") return StudioGameJams(State, Get("game"));
  if (Path == "/api/game/jam") return StudioGameJam(State, Get("game"), Get("name"));
  if (Path == "/api/paint")
    return Post ? StudioPaintStart(State, Get("index"), Get("name"), Request.Body)
                : StudioPaintState(State, Get("id"));

  // The routes that take Request.Body raw have returned above, so picture bytes are never parsed
  // as JSON. With exceptions off, bad text gives a discarded value and so a 400, not a throw.
  const StudioJson Body = StudioJson::parse(Request.Body, nullptr, false);
  if (Body.is_discarded() || !Body.is_object())
    return StudioError(400, "the request's body is not a JSON object");
  if (Path == "/api/carset/check") return StudioCheck(State, Body);
  if (Path == "/api/carset/save") return StudioSave(State, Body);
  if (Path == "/api/install") return StudioStartInstall(State, Body);
  if (Path == "/api/install/draft") return StudioInstallDraft(State, Body);
  if (Path == "/api/carset/derive") return StudioDerive(State, Body);
  if (Path == "/api/capture") return StudioCapture(State, Body);
  // Only /api/restore is left by now, so it needs no test of its own.
  return StudioStartRestore(State, Body);
}

StudioAnswer Handle(StudioState &State, const StudioRequest &Request) {
  // A page of another site that reaches this port by a name of its own (DNS rebinding) sends
  // that name.
  if (!HostAllowed(State, Request.Host))
    return Forbidden("this server answers on its own address only");
  const std::string Path = PathOf(Request.Target);
  const auto Query = StudioQuery(Request.Target);
  const auto InUrl = Query.find("token");
  const std::string Bearer = BearerToken(Request.Authorization);
  const std::string Cookie = CookieToken(State, Request.Cookie);
  // The three ways are kept apart because they count differently later: a URL token leads to the
  // cookie redirect, and a POST without Origin must have the bearer one.
  const int ByUrl = InUrl != Query.end() && SameSecret(InUrl->second, State.Token);
  const int ByBearer = SameSecret(Bearer, State.Token);
  const int ByCookie = SameSecret(Cookie, State.Token);
  if (!ByUrl && !ByBearer && !ByCookie)
    return Path.rfind("/api/", 0) == 0 ? Forbidden("the token is missing or wrong")
                                       : StudioStalePage();

  const int Post = Request.Method == "POST";
  if (Post) {
    // A browser names the page a POST comes from; only this server's own pages may post. A
    // script sends no Origin, and then shows the token itself.
    if (!Request.Origin.empty()) {
      if (Request.Origin != "http://" + Request.Host) return Forbidden("a POST from another site");
    } else if (!ByBearer) {
      return Forbidden("a POST without Origin needs the token in an Authorization header");
    }
  } else if (Request.Method != "GET" && Request.Method != "HEAD") {
    return StudioError(405, "only GET and POST are taken");
  }

  if (ByUrl && !Post && Path.rfind("/api/", 0) != 0) {
    // The address as printed: the token goes into a cookie that scripts of the page cannot
    // read, and out of the address bar.
    StudioAnswer A;
    // A 303 makes the browser fetch Location with GET, and the cookie set here then passes the
    // token check. API paths skip this, so a script with the token in its URL gets its answer
    // directly.
    A.Status = 303;
    A.ContentType = "text/plain";
    A.Body = "See /\n";
    // Path has no query, so any other parameters go along with the token.
    A.Headers.push_back({"Location", Path});
    A.Headers.push_back({"Set-Cookie", CookieName(State) + "=" + State.Token +
                                           "; Path=/; HttpOnly; SameSite=Strict"});
    return A;
  }
  if (Path.rfind("/api/", 0) == 0) return Route(State, Request, Path, Post);
  if (Post) return StudioError(405, Path + " takes GET");
  const StudioAsset *Asset = StudioFindAsset(Path);
  if (!Asset) return StudioError(404, "no such page: " + Path);
  StudioAnswer A;
  A.ContentType = Asset->Type;
  // The explicit size keeps zero bytes inside the asset, which a plain C string would end at.
  A.Body.assign(reinterpret_cast<const char *>(Asset->Bytes), Asset->Size);
  return A;
}
} // namespace

// Goes by the path alone, not the method: 8 MiB for raw pictures, 64 MiB for a draft install or a
// save, and 1 MiB for the rest, unknown paths included.
uint64_t StudioBodyLimit(const std::string &Target) {
  const std::string Path = PathOf(Target);
  if (Path == "/api/picture/preview" || Path == "/api/picture/map" || Path == "/api/paint" ||
      Path == "/api/picture/export")
    return StudioPictureLimit;
  if (Path == "/api/install/draft") return StudioCarSetLimit;
  if (Path == "/api/carset/save") return StudioCarSetLimit;
  return StudioJsonLimit;
}

// The headers are added after the try block, so refusals and the 500 carry them as well as pages
// do.
StudioAnswer StudioHandle(StudioState &State, const StudioRequest &Request) {
  StudioAnswer A;
  try {
    A = Handle(State, Request);
  } catch (const std::exception &Fault) {
    A = StudioError(500, std::string("the request failed: ") + Fault.what());
  }
  for (const auto &Header : PageHeaders)
    A.Headers.push_back({Header[0], Header[1]});
  return A;
}

std::string StudioAddress(const StudioState &State) {
  std::string Address = "http://127.0.0.1:" + std::to_string(State.Port) + "/?token=" + State.Token;
  // The fragment stays with the browser, through the redirect that takes the token away.
  if (!State.Config.Open.empty()) {
    Address += "#open=";
    // Unsigned, because isalnum takes no negative values and C >> 4 must stay within 0 to 15 as an
    // index. A space, 0x20, becomes "%20"; the slashes of a path stay readable.
    for (const unsigned char C : State.Config.Open) {
      static constexpr char Digits[] = "0123456789ABCDEF";
      if (std::isalnum(C) || C == '-' || C == '_' || C == '.' || C == '~' || C == '/')
        Address += static_cast<char>(C);
      else
        Address += std::string("%") + Digits[C >> 4] + Digits[C & 15];
    }
  }
  return Address;
}

// Splits at '&' and '=' before decoding, so an encoded %26 or %3D stays part of its value. A key
// without '=' gets an empty value, and of repeated keys emplace keeps the first.
std::map<std::string, std::string> StudioQuery(const std::string &Target) {
  std::map<std::string, std::string> Query;
  const size_t Mark = Target.find('?');
  if (Mark == std::string::npos) return Query;
  auto Decode = [](const std::string &Text) {
    std::string Out;
    for (size_t k = 0; k < Text.size(); ++k) {
      const char C = Text[k];
      // A '%' without two hex digits after it is kept as it stands: "a%20b" gives "a b", while
      // "100%" stays "100%".
      if (C == '+') {
        Out += ' ';
      } else if (C == '%' && k + 2 < Text.size() &&
                 std::isxdigit(static_cast<unsigned char>(Text[k + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(Text[k + 2]))) {
        Out += static_cast<char>(std::stoi(Text.substr(k + 1, 2), nullptr, 16));
        k += 2;
      } else {
        Out += C;
      }
    }
    return Out;
  };
  const std::string Text = Target.substr(Mark + 1);
  size_t At = 0;
  while (At <= Text.size()) {
    size_t End = Text.find('&', At);
    if (End == std::string::npos) End = Text.size();
    const std::string Pair = Text.substr(At, End - At);
    const size_t Equals = Pair.find('=');
    if (!Pair.empty())
      Query.emplace(Decode(Pair.substr(0, Equals)),
                    Equals == std::string::npos ? "" : Decode(Pair.substr(Equals + 1)));
    At = End + 1;
  }
  return Query;
}

StudioAnswer StudioError(int Status, const std::string &Why) {
  return StudioJsonAnswer(StudioJson{{"error", Why}}, Status);
}

StudioAnswer StudioJsonAnswer(const StudioJson &Json, int Status) {
  StudioAnswer A;
  A.Status = Status;
  // Text that is not UTF-8 (a Latin-1 file name) is replaced, never a fault.
  A.Body = Json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return A;
}

std::string StudioBase64(const std::string &Bytes) {
  namespace b64 = boost::beast::detail::base64;
  // Sized for the full padded text, then cut to the count encode returns: 5 bytes make 8
  // characters.
  std::string Text(b64::encoded_size(Bytes.size()), '\0');
  Text.resize(b64::encode(Text.data(), Bytes.data(), Bytes.size()));
  return Text;
}

// Length and alphabet are checked before decoding, so line breaks and the URL variant of base64
// give 0 with Bytes untouched. Empty text is accepted and gives no bytes.
int StudioFromBase64(const std::string &Text, std::string &Bytes) {
  namespace b64 = boost::beast::detail::base64;
  if (Text.size() % 4 != 0 ||
      Text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
          std::string::npos)
    return 0;
  // decoded_size is an upper bound, so the buffer is cut to what was written: "TQ==" reserves 3
  // bytes and keeps 1.
  Bytes.assign(b64::decoded_size(Text.size()), '\0');
  const auto Used = b64::decode(Bytes.data(), Text.data(), Text.size());
  Bytes.resize(Used.first);
  return 1;
}

// On failure State is left part filled, with the new Config and the roots found so far, so the
// caller must not serve from it.
int StudioPrepare(const StudioConfig &Config, StudioState &State, std::string &Error) {
  State.Config = Config;
  State.Roots.clear();
  for (const std::string &Folder : Config.Folders) {
    const std::string Root = HostResolvePath(Folder);
    if (Root.empty() || !HostIsDirectory(Root)) {
      Error = Folder + " is not a folder";
      return 0;
    }
    State.Roots.push_back(Root);
  }
  unsigned char Random[16];
  if (!HostRandomBytes(Random, sizeof Random)) {
    Error = "no random token could be made";
    return 0;
  }
  State.Token.clear();
  // Two digits a byte, leading zero kept (0x0A gives "0a"), make 32 characters that need no
  // encoding in a URL or a cookie. Hex has room for the ending null.
  for (unsigned char Byte : Random) {
    char Hex[3];
    std::snprintf(Hex, sizeof Hex, "%02x", Byte);
    State.Token += Hex;
  }
  return 1;
}
