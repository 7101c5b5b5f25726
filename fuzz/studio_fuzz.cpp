// studio_fuzz.cpp - any bytes as an HTTP request to the Studio, through its request handling
//
// The input is parsed as a request by Beast's parser, with the Studio's caps on the header and
// the bodies; a request it takes goes to StudioHandle, whose state serves one scratch folder
// (a car set and a GP2 installation) under a token the seeds know. After each input: the
// answer's status is one of HTTP's; a request without the token is refused with 403, and so is
// one with the token in its cookie alone from another page (Sec-Fetch-Site); the
// folder is as it was.
#include <utility>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "studio/api.h"
#include "studio/server.h"
#include "studio/state.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"

namespace http = boost::beast::http;

namespace {
void Check(bool Condition) {
  if (!Condition) std::abort();
}

constexpr const char *Token = "0123456789abcdef0123456789abcdef";

struct Scene {
  ScratchDir Dir;
  std::map<std::string, std::vector<uint8_t>> Before;
  Scene() {
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeCarSetRecipe(5, 160)));
    std::filesystem::create_directory(FsPath(Dir / "GP2"));
    BuildInstallation(Dir / "GP2", InstallRecipe{});
    Before = TreeContents(Dir.Path);
    // A picture sent out for painting is opened by a program that does nothing, never the
    // desktop's.
    setenv("VELMORA_STUDIO_OPENER", "true", 1);
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static Scene S;
  http::request_parser<http::string_body> Parser;
  Parser.header_limit(StudioHeaderLimit);
  // The largest cap of any route, as the server takes a request before its route is known.
  Parser.body_limit(StudioCarSetLimit);
  Parser.eager(true);
  boost::beast::error_code Ec;
  Parser.put(boost::asio::buffer(Data, Size), Ec);
  if (!Ec && !Parser.is_done()) Parser.put_eof(Ec);
  if (Ec || !Parser.is_done()) return 0;
  const auto &R = Parser.get();

  StudioState State;
  StudioConfig Config;
  Config.Folders = {S.Dir.Path};
  std::string Error;
  Check(StudioPrepare(Config, State, Error));
  State.Token = Token;
  State.Port = 8123;
  const StudioRequest Request = StudioRequestOf(R);
  const StudioAnswer Answer = StudioHandle(State, Request);
  StudioFinishJobs(State);

  Check(Answer.Status >= 200 && Answer.Status <= 599);
  const std::string All = Request.Target + Request.Authorization + Request.Cookie;
  if (All.find(Token) == std::string::npos) Check(Answer.Status == 403);
  // The cookie alone, from a page that is not the Studio's: a probe, refused whatever it asks.
  const std::string Shown = Request.Target + Request.Authorization;
  if (Shown.find(Token) == std::string::npos &&
      (Request.FetchSite == "same-site" || Request.FetchSite == "cross-site"))
    Check(Answer.Status == 403);
  // Nothing written: every file as it was, and no other file.
  Check(TreeContents(S.Dir.Path) == S.Before);
  return 0;
}
