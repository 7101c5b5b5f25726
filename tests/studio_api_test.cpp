// studio_api_test.cpp - the Studio's HTTP API through a Beast client: each route's answers and
// errors, the checks every request passes, hostile requests, and two clients at once
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/path.h"
#include "host/resolve.h"
#include "studio/operations.h"
#include "studio/routes.h"
#include "studio/server.h"
#include "studio/state.h"
#include "support/install_fixture.h"
#include "support/look.h"
#include "support/run.h"

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using Json = nlohmann::json;

namespace {
struct Reply {
  int Status = 0;
  std::string Body;
  std::string Cookie;
  std::string Location;
  Json Data() const { return Json::parse(Body, nullptr, false); }
};

// A Studio serving a folder with a car set and an installation, on a thread of its own.
struct StudioScene {
  ScratchDir Dir;
  std::string CarSet, Game;
  StudioServer Server;
  std::thread Loop;
  StudioScene() {
    CarSet = Dir / "SET.GP2";
    WriteWholeFile(CarSet, BuildCarSet(NamedRecipe(21, 160)));
    Game = Dir / "GP2";
    std::filesystem::create_directory(FsPath(Game));
    BuildInstallation(Game, InstallRecipe{});
    StudioConfig Config;
    Config.Folders = {Dir.Path};
    Config.Program = VELMORA_BIN;
    Config.RequestSeconds = 1;
    std::string Error;
    if (!StudioOpen(Server, Config, Error)) throw std::runtime_error(Error);
    Loop = std::thread([this] { StudioServe(Server, 0); });
  }
  ~StudioScene() {
    StudioStop(Server);
    Loop.join();
  }
  int Port() const { return Server.State.Port; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }
  std::string Bearer() const { return "Bearer " + Server.State.Token; }

  // Sends Raw as it is and reads one answer; Status 0 when the server closed without one.
  Reply Send(const std::string &Raw) const {
    net::io_context Io;
    tcp::socket Socket(Io);
    Socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(Port())});
    boost::system::error_code Ec;
    net::write(Socket, net::buffer(Raw), Ec);
    boost::beast::flat_buffer Buffer;
    http::response<http::string_body> Response;
    http::read(Socket, Buffer, Response, Ec);
    Reply R;
    if (Ec) return R;
    R.Status = static_cast<int>(Response.result_int());
    R.Body = Response.body();
    R.Cookie = std::string(Response[http::field::set_cookie]);
    R.Location = std::string(Response[http::field::location]);
    return R;
  }
  // A request with the usual headers, the token as a script sends it.
  Reply Ask(const std::string &Method, const std::string &Target, const std::string &Body = "",
            const std::string &Extra = "") const {
    return Send(Method + " " + Target + " HTTP/1.1\r\nHost: " + Host() + "\r\nAuthorization: " +
                Bearer() + "\r\n" + Extra + "Content-Length: " + std::to_string(Body.size()) +
                "\r\nConnection: close\r\n\r\n" + Body);
  }
  Reply Post(const std::string &Target, const Json &Body) const {
    return Ask("POST", Target, Body.dump());
  }
};

std::string Escaped(const std::string &Path) {
  std::string Out;
  for (unsigned char C : Path) {
    if (std::isalnum(C) || C == '/' || C == '.' || C == '-' || C == '_') {
      Out += static_cast<char>(C);
    } else {
      char Hex[4];
      std::snprintf(Hex, sizeof Hex, "%%%02X", C);
      Out += Hex;
    }
  }
  return Out;
}

std::string Get(const std::string &Host, const std::string &Target, const std::string &Headers) {
  return "GET " + Target + " HTTP/1.1\r\nHost: " + Host + "\r\n" + Headers +
         "Connection: close\r\n\r\n";
}
std::string PostRaw(const std::string &Host, const std::string &Target, const std::string &Headers,
                    const std::string &Body) {
  return "POST " + Target + " HTTP/1.1\r\nHost: " + Host + "\r\n" + Headers +
         "Content-Type: application/json\r\nContent-Length: " + std::to_string(Body.size()) +
         "\r\nConnection: close\r\n\r\n" + Body;
}
} // namespace

TEST(StudioApi, EveryRequestPassesTheHostTokenAndOriginChecks) {
  StudioScene S;
  const std::string H = S.Host(), Port = std::to_string(S.Port());
  const std::string Auth = "Authorization: " + S.Bearer() + "\r\n";
  const std::string Cookie = "Cookie: velmora_studio_" + Port + "=" + S.Server.State.Token + "\r\n";
  const std::string Check = Json{{"path", S.CarSet}, {"edits", Json::object()}}.dump();
  struct Case {
    const char *Name;
    std::string Raw;
    int Status;
  };
  const Case Cases[] = {
      {"no token", Get(H, "/api/library", ""), 403},
      {"no token, a path that is none", Get(H, "/nothing/here", ""), 403},
      {"no token, the page", Get(H, "/", ""), 403},
      {"a wrong token",
       Get(H, "/api/library", "Authorization: Bearer 0123456789abcdef0123456789abcdef\r\n"), 403},
      {"a wrong token in the address", Get(H, "/?token=00000000000000000000000000000000", ""), 403},
      {"a cookie of another port",
       Get(H, "/api/library", "Cookie: velmora_studio_1=" + S.Server.State.Token + "\r\n"), 403},
      {"another host name", Get("evil.example:" + Port, "/api/library", Auth), 403},
      {"another port", Get("127.0.0.1:1", "/api/library", Auth), 403},
      {"no Host", "GET /api/library HTTP/1.1\r\n" + Auth + "Connection: close\r\n\r\n", 403},
      {"the token as a script sends it", Get(H, "/api/library", Auth), 200},
      {"the cookie", Get(H, "/api/library", Cookie), 200},
      {"localhost", Get("localhost:" + Port, "/api/library", Auth), 200},
      {"[::1]", Get("[::1]:" + Port, "/api/library", Auth), 200},
      {"a POST from another site",
       PostRaw(H, "/api/carset/check", Auth + "Origin: http://evil.example\r\n", Check), 403},
      {"a POST of the page",
       PostRaw(H, "/api/carset/check", Cookie + "Origin: http://" + H + "\r\n", Check), 200},
      {"a POST with the cookie and no Origin", PostRaw(H, "/api/carset/check", Cookie, Check), 403},
      {"a POST of a script", PostRaw(H, "/api/carset/check", Auth, Check), 200},
      {"GET on a POST route", Get(H, "/api/install", Auth), 405},
      {"POST on a GET route", PostRaw(H, "/api/library", Auth, "{}"), 405},
      {"another method",
       "DELETE /api/library HTTP/1.1\r\nHost: " + H + "\r\n" + Auth + "Connection: close\r\n\r\n",
       405},
      {"an unknown route", Get(H, "/api/nothing", Auth), 404},
      {"bad JSON", PostRaw(H, "/api/carset/check", Auth, "{\"path\": "), 400},
      {"JSON that is no object", PostRaw(H, "/api/carset/check", Auth, "[1, 2]"), 400},
      {"a path out of the folder", Get(H, "/api/carset?path=" + Escaped(S.Dir / ".."), Auth), 403},
      {"an absolute path elsewhere", Get(H, "/api/carset?path=%2Fetc%2Fpasswd", Auth), 403},
      {"a header block too large",
       Get(H, "/api/library", Auth + "X-Filler: " + std::string(20000, 'x') + "\r\n"), 431},
      {"a body over the cap",
       "POST /api/carset/check HTTP/1.1\r\nHost: " + H + "\r\n" + Auth +
           "Content-Length: 2000000\r\n\r\n{",
       413},
      {"a picture over the cap",
       "POST /api/picture/preview?index=0 HTTP/1.1\r\nHost: " + H + "\r\n" + Auth +
           "Content-Length: 9000000\r\n\r\n",
       413},
      {"not HTTP", "HELLO\r\n\r\n", 400},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const Reply R = S.Send(C.Raw);
    EXPECT_EQ(R.Status, C.Status) << R.Body;
  }
}

TEST(StudioApi, TheAddressAsPrintedSetsACookieScriptsCannotRead) {
  StudioScene S;
  const Reply R = S.Send(Get(S.Host(), "/?token=" + S.Server.State.Token, ""));
  EXPECT_EQ(R.Status, 303);
  EXPECT_EQ(R.Location, "/");
  EXPECT_EQ(R.Cookie, "velmora_studio_" + std::to_string(S.Port()) + "=" + S.Server.State.Token +
                          "; Path=/; HttpOnly; SameSite=Strict");
  const Reply Page =
      S.Send(Get(S.Host(), "/", "Cookie: " + R.Cookie.substr(0, R.Cookie.find(';')) + "\r\n"));
  EXPECT_EQ(Page.Status, 200);
  EXPECT_NE(Page.Body.find("<title>VELMORA Studio</title>"), std::string::npos);
  EXPECT_EQ(S.Server.State.Token.size(), 32u);
}

TEST(StudioApi, ASlowBodyIsCutOffWhileOthersAreAnswered) {
  StudioScene S;
  net::io_context Io;
  tcp::socket Slow(Io);
  Slow.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(S.Port())});
  const std::string Head = "POST /api/carset/check HTTP/1.1\r\nHost: " + S.Host() +
                           "\r\nAuthorization: " + S.Bearer() + "\r\nContent-Length: 100\r\n\r\n{";
  net::write(Slow, net::buffer(Head));
  EXPECT_EQ(S.Ask("GET", "/api/library").Status, 200);
  // The server gives the request a second to come whole, then closes.
  const auto Start = std::chrono::steady_clock::now();
  char Byte;
  boost::system::error_code Ec;
  Slow.read_some(net::buffer(&Byte, 1), Ec);
  EXPECT_TRUE(Ec == net::error::eof || Ec == net::error::connection_reset) << Ec.message();
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(10));
}

TEST(StudioApi, TheLibraryAndACarSetsDataAndPictures) {
  StudioScene S;
  const Json Library = S.Ask("GET", "/api/library").Data();
  ASSERT_EQ(Library["car_sets"].size(), 1u);
  EXPECT_EQ(Library["car_sets"][0]["form"], 160);
  EXPECT_EQ(Library["car_sets"][0]["tyres"], true);
  EXPECT_TRUE(Library["car_sets"][0]["damage"].is_null());
  ASSERT_EQ(Library["installations"].size(), 1u);
  EXPECT_EQ(Library["installations"][0]["version"], "UK");

  const std::string Path = Library["car_sets"][0]["path"];
  const Reply Set = S.Ask("GET", "/api/carset?path=" + Escaped(Path));
  ASSERT_EQ(Set.Status, 200);
  const Json Data = Set.Data();
  EXPECT_EQ(Data["teams"][0]["team_name"]["text"], "Harrowby");
  EXPECT_EQ(Data["drivers"][1]["name"]["text"], "R. Järvelin");
  EXPECT_EQ(Data["fields"]["Drivers[0].Name"], "Tomas Vell");
  EXPECT_TRUE(Data["fields"]["Drivers[2].Name"].is_object()); // not text: its bytes
  EXPECT_EQ(Data["pictures"].size(), 19u);

  const Reply Picture = S.Ask("GET", "/api/carset/picture?path=" + Escaped(Path) + "&index=14");
  ASSERT_EQ(Picture.Status, 200);
  EXPECT_EQ(Picture.Body.size(), 1078u + 256u * 180u);
  EXPECT_EQ(Picture.Body.substr(0, 2), "BM");
  EXPECT_EQ(S.Ask("GET", "/api/carset/picture?path=" + Escaped(Path) + "&index=19").Status, 400);
  // The sheet in one answer: each picture as the single route gives it.
  const Json Sheet = S.Ask("GET", "/api/carset/pictures?fix=0&path=" + Escaped(Path)).Data();
  ASSERT_EQ(Sheet["pictures"].size(), 19u);
  std::string Helmets;
  ASSERT_TRUE(StudioFromBase64(Sheet["pictures"][14]["bmp"].get<std::string>(), Helmets));
  EXPECT_EQ(Helmets, Picture.Body);
  EXPECT_EQ(S.Ask("GET", "/api/carset?path=" + Escaped(S.Game)).Status, 422);
  EXPECT_EQ(S.Ask("GET", "/api/carset?path=" + Escaped(S.Dir / "NONE.GP2")).Status, 404);
  // No run yet: an empty journal, the game as before velmora.
  const Json History = S.Ask("GET", "/api/history?game=" + Escaped(S.Game)).Data();
  EXPECT_TRUE(History["runs"].empty()) << History.dump();
  EXPECT_TRUE(S.Ask("GET", "/api/status?game=" + Escaped(S.Game)).Data()["installed"].is_null());
  EXPECT_EQ(S.Ask("GET", "/api/history?game=%2F").Status, 403);
}

#ifndef _WIN32
TEST(StudioApi, ALinkOutOfTheFoldersIsRefused) {
  StudioScene S;
  ScratchDir Outside;
  WriteWholeFile(Outside / "SET.GP2", BuildCarSet(NamedRecipe(22, 160)));
  std::filesystem::create_symlink(Outside.Path, S.Dir / "OUT");
  std::filesystem::create_symlink(Outside / "SET.GP2", S.Dir / "LINK.GP2");
  EXPECT_EQ(S.Ask("GET", "/api/carset?path=" + Escaped(S.Dir / "OUT/SET.GP2")).Status, 403);
  EXPECT_EQ(S.Ask("GET", "/api/carset?path=" + Escaped(S.Dir / "LINK.GP2")).Status, 403);
  EXPECT_EQ(S.Ask("GET", "/api/library").Data()["car_sets"].size(), 1u);
  const Json Save = {{"path", S.CarSet}, {"out", S.Dir / "OUT/NEW.GP2"}};
  EXPECT_EQ(S.Post("/api/carset/save", Save).Status, 403);
  EXPECT_FALSE(std::filesystem::exists(FsPath(Outside / "NEW.GP2")));
}
#endif

TEST(StudioApi, EditsAreCheckedAsPackChecksThem) {
  StudioScene S;
  const Json Answer = S.Post("/api/carset/check", {{"path", S.CarSet},
                                                   {"edits",
                                                    {{"Drivers[0].Name", "Jacques Villeneuve"},
                                                     {"Teams[1].CarNumberA", 300},
                                                     {"Teams[2].TeamName", "Far too long a name"},
                                                     {"Teams[0].Cockpit", {1, 2, 999}},
                                                     {"Settings.Damage", "x"},
                                                     {"Teams[0].Slot", 3},
                                                     {"Nothing.Here", 1}}}})
                          .Data();
  EXPECT_EQ(Answer["ok"], false);
  const Json &E = Answer["errors"];
  EXPECT_FALSE(E.contains("Drivers[0].Name"));
  EXPECT_NE(E.value("Teams[1].CarNumberA", "").find("out of range 0 to 255"), std::string::npos);
  EXPECT_NE(E.value("Teams[2].TeamName", "").find("at most 12"), std::string::npos);
  EXPECT_NE(E.value("Teams[0].Cockpit", "").find("Cockpit[2]"), std::string::npos);
  EXPECT_TRUE(E.contains("Settings.Damage"));
  EXPECT_TRUE(E.contains("Teams[0].Slot"));
  EXPECT_TRUE(E.contains("Nothing.Here"));
  const Json Good = S.Post("/api/carset/check",
                           {{"path", S.CarSet}, {"edits", {{"Drivers[0].Name", "Olivier Panis"}}}})
                        .Data();
  EXPECT_EQ(Good["ok"], true);
}

TEST(StudioApi, APreviewInTheGamePalette) {
  StudioScene S;
  const Reply Set = S.Ask("GET", "/api/carset/picture?path=" + Escaped(S.CarSet) + "&index=3");
  const Reply Same = S.Ask("POST", "/api/picture/preview?index=3", Set.Body);
  ASSERT_EQ(Same.Status, 200) << Same.Body;
  EXPECT_EQ(Same.Data()["changed_pixels"], 0);
  EXPECT_EQ(Same.Data()["report"], "");
  // A helmet's size is not a car's.
  const Reply Helmet = S.Ask("GET", "/api/carset/picture?path=" + Escaped(S.CarSet) + "&index=14");
  const Reply Wrong = S.Ask("POST", "/api/picture/preview?index=3", Helmet.Body);
  EXPECT_EQ(Wrong.Status, 422);
  EXPECT_NE(Wrong.Data().value("error", "").find("164"), std::string::npos) << Wrong.Body;
  EXPECT_EQ(S.Ask("POST", "/api/picture/preview?index=3", "not a picture").Status, 422);
  EXPECT_EQ(S.Ask("POST", "/api/picture/preview?index=x", Set.Body).Status, 400);
}

TEST(StudioApi, SaveWritesANewCarSetNeverOverItsInputAndAnExistingOneOnlyWhenConfirmed) {
  StudioScene S;
  const std::vector<uint8_t> Before = ReadWholeFile(S.CarSet);
  const std::string Out = S.Dir / "NEW.GP2";
  Json Save = {{"path", S.CarSet},
               {"edits", {{"Drivers[0].Name", "Olivier Panis"}, {"Teams[0].CarNumberA", 9}}},
               {"out", Out}};
  const Reply First = S.Post("/api/carset/save", Save);
  ASSERT_EQ(First.Status, 200) << First.Body;
  EXPECT_EQ(First.Data()["written"], HostResolvePath(Out));
  const Json Info = S.Ask("GET", "/api/carset?path=" + Escaped(Out)).Data();
  EXPECT_EQ(Info["drivers"][0]["name"]["text"], "Olivier Panis");
  EXPECT_EQ(Info["teams"][0]["cars"][0]["number"], 9);
  EXPECT_EQ(Info["trailer_valid"], true);
  EXPECT_EQ(ListDir(S.Dir.Path), (std::vector<std::string>{"GP2", "NEW.GP2", "SET.GP2"}));

  const Reply Again = S.Post("/api/carset/save", Save);
  EXPECT_EQ(Again.Status, 200);
  EXPECT_EQ(Again.Data()["confirm"], true);
  Save["overwrite"] = true;
  Save["edits"]["Teams[0].CarNumberA"] = 11;
  EXPECT_EQ(S.Post("/api/carset/save", Save).Status, 200);
  EXPECT_EQ(
      S.Ask("GET", "/api/carset?path=" + Escaped(Out)).Data()["teams"][0]["cars"][0]["number"], 11);

  Save["out"] = S.CarSet;
  EXPECT_EQ(S.Post("/api/carset/save", Save).Status, 409);
  Save["out"] = Out;
  Save["edits"]["Teams[0].CarNumberA"] = 256;
  EXPECT_EQ(S.Post("/api/carset/save", Save).Status, 422);
  EXPECT_EQ(ReadWholeFile(S.CarSet), Before);
}

TEST(StudioApi, ADryRunAsAJobWithItsLinesAsEvents) {
  StudioScene S;
  const std::vector<uint8_t> Exe = ReadWholeFile(S.Game + "/GP2.EXE");
  const Json Request = {{"car_set", S.CarSet},
                        {"game", S.Game},
                        {"dry_run", true},
                        {"options", {{"no_cars", true}, {"no_helmets", true}, {"no_tyres", true}}}};
  const Reply Started = S.Post("/api/install", Request);
  ASSERT_EQ(Started.Status, 202) << Started.Body;
  const int Job = Started.Data()["job"];
  const Reply Events = S.Ask("GET", "/api/jobs/" + std::to_string(Job) + "/events");
  EXPECT_EQ(Events.Status, 200);
  EXPECT_NE(Events.Body.find("event: line\ndata: {"), std::string::npos) << Events.Body;
  EXPECT_NE(Events.Body.find("bytes would change"), std::string::npos) << Events.Body;
  // The report's lines as standard output's, what changes in words among them; each game file
  // as an event of its own.
  EXPECT_NE(Events.Body.find("What would change in the game, old -> new:\",\"stream\":\"out\""),
            std::string::npos)
      << Events.Body;
  EXPECT_NE(Events.Body.find("  WILLIAMS team name: "), std::string::npos) << Events.Body;
  EXPECT_NE(Events.Body.find("event: file\ndata: {\"n\":"), std::string::npos) << Events.Body;
  EXPECT_NE(Events.Body.find("GP2.EXE\",\"outcome\":\"would patch\"}"), std::string::npos)
      << Events.Body;
  EXPECT_NE(Events.Body.find("event: done\ndata: {\"status\":0"), std::string::npos) << Events.Body;
  const Json Done = S.Ask("GET", "/api/jobs/" + std::to_string(Job)).Data();
  EXPECT_EQ(Done["done"], true);
  EXPECT_EQ(Done["status"], 0);
  EXPECT_EQ(ReadWholeFile(S.Game + "/GP2.EXE"), Exe);
  // The installed picture to show beside the car set's, through the converter's JAM reader.
  const std::string Picture = "/api/game/picture?game=" + Escaped(S.Game) + "&index=";
  const Reply Old = S.Ask("GET", Picture + "3");
  EXPECT_EQ(Old.Status, 200) << Old.Body;
  EXPECT_EQ(Old.Body.substr(0, 2), "BM");
  EXPECT_EQ(S.Ask("GET", Picture + "19").Status, 400);
  EXPECT_EQ(S.Ask("GET", "/api/game/picture?game=%2F&index=0").Status, 403);
  EXPECT_EQ(S.Ask("GET", "/api/jobs/99").Status, 404);
  EXPECT_EQ(S.Post("/api/install", {{"car_set", S.CarSet}, {"game", S.Dir.Path}}).Status, 400);
  EXPECT_EQ(S.Post("/api/restore", {{"game", "/"}}).Status, 403);
}

// The install runs in the server's process: its files as events, and an end of the Studio
// stops it at a safe point with the run's own line.
TEST(StudioApi, AnInstallInProcessWithItsFilesAsEventsAndItsCancellation) {
  StudioScene S;
  const auto Before = TreeContents(S.Game);
  StudioInstallRequest Request;
  Request.CarSet = S.CarSet;
  Request.Game = S.Game;
  Request.Options.PatchCars = Request.Options.PatchHelmets = Request.Options.PatchTyres = 0;
  std::vector<StudioJobEntry> Got;
  const StudioEvents Keep = [&Got](const StudioJobEntry &E) { Got.push_back(E); };
  EXPECT_EQ(StudioInstall(
                Request, [] { return 1; }, Keep),
            1);
  ASSERT_FALSE(Got.empty());
  EXPECT_EQ(Got.back().Text.rfind("Interrupted: ", 0), 0u) << Got.back().Text;
  EXPECT_TRUE(TreeContents(S.Game) == Before);

  const Reply Started = S.Post(
      "/api/install", {{"car_set", S.CarSet},
                       {"game", S.Game},
                       {"options", {{"no_cars", true}, {"no_helmets", true}, {"no_tyres", true}}}});
  ASSERT_EQ(Started.Status, 202) << Started.Body;
  const std::string Job = "/api/jobs/" + std::to_string(Started.Data()["job"].get<int>());
  const Reply Events = S.Ask("GET", Job + "/events");
  EXPECT_NE(Events.Body.find("All Game Files Have Been Patched Successfully!"), std::string::npos)
      << Events.Body;
  const Json Done = S.Ask("GET", Job).Data();
  EXPECT_EQ(Done["status"], 0);
  ASSERT_EQ(Done["files"].size(), 2u) << Done.dump();
  EXPECT_EQ(Done["files"][0]["outcome"], "patched");
  EXPECT_EQ(Done["files"][1]["file"], HostJoinPath(S.Game, "F1GSTATE.SAV"));
  EXPECT_NE(ReadWholeFile(S.Game + "/GP2.EXE"), Before.at("GP2.EXE"));
  // The journal has the run, and the game is as it left it.
  const Json History = S.Ask("GET", "/api/history?game=" + Escaped(S.Game)).Data();
  ASSERT_EQ(History["runs"].size(), 1u) << History.dump();
  EXPECT_EQ(History["runs"][0]["match"], "as_left");
  const Json Status = S.Ask("GET", "/api/status?game=" + Escaped(S.Game)).Data();
  EXPECT_EQ(Status["installed"]["car_set"], S.CarSet) << Status.dump();
  EXPECT_EQ(Status["match"], "as_left");
}

TEST(StudioApi, TwoClientsAtOnce) {
  StudioScene S;
  std::atomic<int> Good{0};
  auto Client = [&] {
    for (int k = 0; k < 20; ++k)
      Good += S.Ask("GET", "/api/carset?path=" + Escaped(S.CarSet)).Status == 200;
  };
  std::thread A(Client), B(Client);
  A.join();
  B.join();
  EXPECT_EQ(Good, 40);
}

TEST(StudioApi, CaptureWritesTheGameAsACarSetBesideItNeverIntoAGameAndOverAFileOnlyWhenConfirmed) {
  StudioScene S;
  const auto Game = TreeContents(S.Game);
  const std::string Out = S.Dir / "CAP.GP2";
  Json Capture = {{"game", S.Game}, {"out", Out}};
  const Reply First = S.Post("/api/capture", Capture);
  ASSERT_EQ(First.Status, 200) << First.Body;
  EXPECT_EQ(First.Data()["written"], HostResolvePath(Out));
  EXPECT_EQ(S.Ask("GET", "/api/carset?path=" + Escaped(Out)).Data()["trailer_valid"], true);
  const Reply Again = S.Post("/api/capture", Capture);
  EXPECT_EQ(Again.Status, 200);
  EXPECT_EQ(Again.Data()["confirm"], true);
  Capture["overwrite"] = true;
  EXPECT_EQ(S.Post("/api/capture", Capture).Status, 200);

  std::filesystem::create_directories(FsPath(S.Dir / "OTHER/GAMEJAMS"));
  WriteWholeFile(S.Dir / "OTHER/GP2.EXE", {1});
  std::filesystem::create_directories(FsPath(S.Dir / "KEPT/VELMORA.BAK"));
  const std::pair<std::string, int> Outs[] = {{S.Game + "/CAP.GP2", 403},
                                              {S.Dir / "OTHER/GAMEJAMS/CAP.GP2", 403},
                                              {S.Dir / "KEPT/VELMORA.BAK/CAP.GP2", 403},
                                              {"/CAP.GP2", 403},
                                              {S.Game + "/GP2.EXE", 403}};
  for (const auto &[Where, Status] : Outs) {
    SCOPED_TRACE(Where);
    Capture["out"] = Where;
    EXPECT_EQ(S.Post("/api/capture", Capture).Status, Status);
  }
  Capture["out"] = Out;
  Capture["game"] = S.Dir / "KEPT";
  EXPECT_EQ(S.Post("/api/capture", Capture).Status, 404);
  Capture["game"] = "/";
  EXPECT_EQ(S.Post("/api/capture", Capture).Status, 403);
  EXPECT_TRUE(TreeContents(S.Game) == Game);
}
