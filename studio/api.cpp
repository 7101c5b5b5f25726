// api.cpp - the Studio's requests: the checks every request passes, then its route
#include "studio/api.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <map>

#include <boost/beast/core/detail/base64.hpp>

#include "host/dir.h"
#include "host/random.h"
#include "host/resolve.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"
#include "studio/views.h"

namespace {
constexpr const char *PageHeaders[][2] = {
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' data: blob:; style-src 'self'; script-src 'self'; "
     "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

// "#open=<the car set>" for a car set the page opens first, percent-encoded; "" for none.
std::string OpenFragment(const StudioState &State) {
  if (State.Config.Open.empty()) return "";
  return "#open=" + StudioQueryText(State.Config.Open);
}

std::string CookieName(const StudioState &State) {
  // Cookies do not keep ports apart: each Studio names its own.
  return "velmora_studio_" + std::to_string(State.Port);
}

// Compares in a time that does not tell how much of a guess was right.
int SameSecret(const std::string &Given, const std::string &Token) {
  if (Given.size() != Token.size() || Token.empty()) return 0;
  unsigned char Diff = 0;
  for (size_t k = 0; k < Token.size(); ++k)
    Diff |= static_cast<unsigned char>(Given[k] ^ Token[k]);
  return Diff == 0;
}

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

// 1 when any cookie of the Studio's name holds the token: a page of another port of this host
// may plant one of the same name (cookies keep no ports apart), which must not hide the right
// one.
int CookieHolds(const StudioState &State, const std::string &Cookies) {
  const std::string Name = CookieName(State);
  size_t At = 0;
  int Found = 0;
  while (At <= Cookies.size()) {
    size_t End = Cookies.find(';', At);
    if (End == std::string::npos) End = Cookies.size();
    const std::string Pair = Trimmed(Cookies.substr(At, End - At));
    if (Pair.size() > Name.size() && Pair.compare(0, Name.size(), Name) == 0 &&
        Pair[Name.size()] == '=')
      Found |= SameSecret(Pair.substr(Name.size() + 1), State.Token);
    At = End + 1;
  }
  return Found;
}

std::string BearerToken(const std::string &Authorization) {
  const std::string Scheme = "Bearer ";
  if (Authorization.size() <= Scheme.size() || Authorization.compare(0, Scheme.size(), Scheme))
    return "";
  return Trimmed(Authorization.substr(Scheme.size()));
}

std::string PathOf(const std::string &Target) {
  return Target.substr(0, Target.find('?'));
}

StudioAnswer Forbidden(const std::string &Why) {
  return StudioError(403, Why);
}

// What each kind of place is, for the refusal of a parameter that names none.
const char *PlaceWords(StudioPlaceKind Kind) {
  switch (Kind) {
  case StudioPlaceKind::CarSet:
    return "a car set";
  case StudioPlaceKind::Game:
    return "a GP2 directory";
  case StudioPlaceKind::SaveTarget:
    return "the car set to write";
  case StudioPlaceKind::NewFolder:
    return "a folder";
  }
  return "a file";
}

// The route's part of the gate: method, body size, the body's JSON, then every parameter that
// names a file resolved where the row says it must lie.
StudioAnswer Route(StudioState &State, const StudioRequest &Request, const std::string &Path,
                   int Post) {
  const StudioRoute *Row = StudioFindRoute(Path, Request.Method);
  if (!Row) return StudioError(404, "no such route: " + Path);
  const int RowPost = std::string(Row->Method) == "POST";
  if (RowPost != Post) return StudioError(405, Path + (RowPost ? " takes POST" : " takes GET"));
  if (Request.Body.size() > Row->BodyCap) return StudioError(413, "body too large");
  StudioCall Call;
  Call.Request = &Request;
  Call.Query = StudioQuery(Request.Target);
  if (Row->Prefix) Call.Tail = Path.substr(std::string(Row->Path).size());
  if (Row->Body == StudioBodyKind::Json) {
    if (!StudioJsonWithin(Request.Body, StudioJsonDepth))
      return StudioError(400, "the request's body nests deeper than " +
                                  std::to_string(StudioJsonDepth) + " levels");
    Call.Json = StudioBody::parse(Request.Body, nullptr, false);
    if (Call.Json.is_discarded() || !Call.Json.is_object())
      return StudioError(400, "the request's body is not a JSON object");
  }
  for (const StudioParam &Param : Row->Params) {
    if (!Param.Name) continue;
    std::string Given;
    if (Param.From == StudioFrom::Query) {
      Given = Call.Get(Param.Name);
    } else {
      const auto Found = Call.Json.find(Param.Name);
      if (Found != Call.Json.end() && Found->is_string()) Given = Found->get<std::string>();
    }
    if (Given.empty())
      return StudioError(400,
                         std::string("\"") + Param.Name + "\" must name " + PlaceWords(Param.Kind));
    StudioPlace Place;
    if (const HostError Refusal = StudioResolve(State, Param.Kind, Given, Place))
      return StudioRefusal(Refusal);
    Call.Places.emplace(Param.Name, std::move(Place));
  }
  return Row->Handler(State, Call);
}

// The answer to the address with the token: the token goes into a cookie that scripts of the
// page cannot read, and out of the address bar. A browser sends a SameSite=Strict cookie on a
// redirect only when the navigation began on this site; one that came from elsewhere (the file
// that forwards the browser here) is taken on by a page of this site instead, whose own
// navigation then carries it.
StudioAnswer Welcome(const StudioState &State, const StudioRequest &Request,
                     const std::string &Path) {
  StudioAnswer A;
  const int FromElsewhere = Request.FetchSite == "cross-site" || Request.FetchSite == "same-site";
  if (FromElsewhere) {
    // The fragment of the address does not reach this server: the car set to open goes on as
    // the address gives it.
    const std::string To = "/" + OpenFragment(State);
    A.ContentType = "text/html; charset=utf-8";
    A.Body = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta "
             "http-equiv=\"refresh\" content=\"0;url=" +
             To + "\"><title>VELMORA Studio</title></head><body><p><a href=\"" + To +
             "\">VELMORA Studio</a></p></body></html>\n";
  } else {
    A.Status = 303;
    A.ContentType = "text/plain";
    A.Body = "See /\n";
    A.Headers.push_back({"Location", Path});
  }
  A.Headers.push_back({"Set-Cookie", CookieName(State) + "=" + State.Token +
                                         "; Path=/; HttpOnly; SameSite=Strict"});
  return A;
}

StudioAnswer Handle(StudioState &State, const StudioRequest &Request) {
  // A page of another site that reaches this port by a name of its own (DNS rebinding) sends
  // that name.
  if (!HostAllowed(State, Request.Host))
    return Forbidden("this server answers on its own address only");
  const std::string Path = PathOf(Request.Target);
  const int Api = Path.rfind("/api/", 0) == 0;
  const auto Query = StudioQuery(Request.Target);
  const auto InUrl = Query.find("token");
  const int ByUrl = InUrl != Query.end() && SameSecret(InUrl->second, State.Token);
  const int ByBearer = SameSecret(BearerToken(Request.Authorization), State.Token);
  const int ByCookie = CookieHolds(State, Request.Cookie);
  // A page from an earlier start holds that start's token: it is told so in words.
  if (!ByUrl && !ByBearer && !ByCookie)
    return Api ? Forbidden("the token is missing or wrong") : StudioStalePage();
  if (!ByUrl && !ByBearer) {
    // The browser sends the cookie with every request to this host, whoever asks: a page on
    // another port (the same site) could probe which files exist through <img>. Only the
    // page's own requests carry the cookie alone; a browser too old to name the requester
    // names none. The page itself may also be opened from the address bar ("none").
    const std::string &Site = Request.FetchSite;
    if (!(Site.empty() || Site == "same-origin" || (!Api && Site == "none")))
      return Forbidden("a request of another page");
  }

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

  if (ByUrl && !Post && !Api) return Welcome(State, Request, Path);
  if (Api) return Route(State, Request, Path, Post);
  if (Post) return StudioError(405, Path + " takes GET");
  const StudioAsset *Asset = StudioFindAsset(Path);
  if (!Asset) return StudioError(404, "no such page: " + Path);
  StudioAnswer A;
  A.ContentType = Asset->Type;
  A.Body.assign(reinterpret_cast<const char *>(Asset->Bytes), Asset->Size);
  return A;
}
} // namespace

uint64_t StudioBodyCap(const std::string &Method, const std::string &Target) {
  const StudioRoute *Row = StudioFindRoute(PathOf(Target), Method);
  const int Post = Method == "POST";
  // The page's files take no body; a request of a wrong method is read to be answered 405.
  if (!Row || Post != (std::string(Row->Method) == "POST")) return StudioJsonLimit;
  return Row->BodyCap;
}

int StudioJsonWithin(const std::string &Text, int Depth) {
  int Level = 0, InString = 0;
  for (size_t k = 0; k < Text.size(); ++k) {
    const char C = Text[k];
    if (InString) {
      if (C == '\\')
        ++k;
      else if (C == '"')
        InString = 0;
    } else if (C == '"') {
      InString = 1;
    } else if (C == '[' || C == '{') {
      if (++Level > Depth) return 0;
    } else if (C == ']' || C == '}') {
      --Level;
    }
  }
  return 1;
}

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
  // The fragment stays with the browser, through the redirect that takes the token away.
  return "http://127.0.0.1:" + std::to_string(State.Port) + "/?token=" + State.Token +
         OpenFragment(State);
}

StudioRequest StudioScriptRequest(const StudioState &State, const std::string &Method,
                                  const std::string &Target, const std::string &Body) {
  StudioRequest Request;
  Request.Method = Method;
  Request.Target = Target;
  Request.Host = "127.0.0.1:" + std::to_string(State.Port);
  Request.Authorization = "Bearer " + State.Token;
  Request.Body = Body;
  return Request;
}

std::string StudioQueryText(const std::string &Text) {
  std::string Out;
  for (const unsigned char C : Text) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    if (std::isalnum(C) || C == '-' || C == '_' || C == '.' || C == '~' || C == '/')
      Out += static_cast<char>(C);
    else
      Out += std::string("%") + Digits[C >> 4] + Digits[C & 15];
  }
  return Out;
}

std::map<std::string, std::string> StudioQuery(const std::string &Target) {
  std::map<std::string, std::string> Query;
  const size_t Mark = Target.find('?');
  if (Mark == std::string::npos) return Query;
  auto Decode = [](const std::string &Text) {
    std::string Out;
    for (size_t k = 0; k < Text.size(); ++k) {
      const char C = Text[k];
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

namespace {
template <typename J> StudioAnswer JsonAnswer(const J &Json, int Status) {
  StudioAnswer A;
  A.Status = Status;
  // Text that is not UTF-8 (a Latin-1 file name) is replaced, never a fault.
  A.Body = Json.dump(-1, ' ', false, J::error_handler_t::replace);
  return A;
}
} // namespace

StudioAnswer StudioJsonAnswer(const StudioJson &Json, int Status) {
  return JsonAnswer(Json, Status);
}

StudioAnswer StudioBodyAnswer(const StudioBody &Json, int Status) {
  return JsonAnswer(Json, Status);
}

std::string StudioBase64(const std::string &Bytes) {
  namespace b64 = boost::beast::detail::base64;
  std::string Text(b64::encoded_size(Bytes.size()), '\0');
  Text.resize(b64::encode(Text.data(), Bytes.data(), Bytes.size()));
  return Text;
}

int StudioFromBase64(const std::string &Text, std::string &Bytes) {
  namespace b64 = boost::beast::detail::base64;
  if (Text.size() % 4 != 0 ||
      Text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
          std::string::npos)
    return 0;
  Bytes.assign(b64::decoded_size(Text.size()), '\0');
  const auto Used = b64::decode(Bytes.data(), Text.data(), Text.size());
  Bytes.resize(Used.first);
  return 1;
}

int StudioPrepare(const StudioConfig &Config, StudioState &State, std::string &Error) {
  State.Config = Config;
  std::vector<std::string> Roots;
  for (const std::string &Folder : Config.Folders) {
    const std::string Root = HostResolvePath(Folder);
    if (Root.empty() || !HostIsDirectory(Root)) {
      Error = Folder + " is not a folder";
      return 0;
    }
    Roots.push_back(Root);
  }
  // The usual places are looked in where they are, and passed over where they are not.
  for (const std::string &Folder : Config.Usual) {
    const std::string Root = HostResolvePath(Folder);
    if (!Root.empty() && HostIsDirectory(Root) &&
        std::find(Roots.begin(), Roots.end(), Root) == Roots.end())
      Roots.push_back(Root);
  }
  {
    std::lock_guard<std::mutex> Hold(State.RootsLock);
    State.Roots = Roots;
  }
  unsigned char Random[16];
  if (!HostRandomBytes(Random, sizeof Random)) {
    Error = "no random token could be made";
    return 0;
  }
  State.Token.clear();
  for (unsigned char Byte : Random) {
    char Hex[3];
    std::snprintf(Hex, sizeof Hex, "%02x", Byte);
    State.Token += Hex;
  }
  return 1;
}
