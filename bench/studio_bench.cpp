// studio_bench.cpp - the Studio's answers to a car set's page, handled as the server handles
// each request (its checks, the car set read, the JSON), on the season's car set; a GET over
// HTTP while Saves run beside it; and the resident memory of velmora --studio while it waits
#include <utility>

#include <atomic>
#include <benchmark/benchmark.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "studio/api.h"
#include "studio/server.h"
#include "studio/state.h"
#include "support/run.h"
#ifdef __linux__
#include "support/studio_process.h"
#endif
#include "support/season_fixture.h"

namespace {
struct Studio {
  ScratchDir Dir;
  StudioState State;
  std::string CarSet = Dir / "SEASON.GP2";
  Studio() {
    WriteWholeFile(CarSet, BuildCarSet(MakeSeasonRecipe(1997)));
    StudioConfig Config;
    Config.Folders = {Dir.Path};
    std::string Error;
    if (!StudioPrepare(Config, State, Error)) throw std::runtime_error(Error);
    State.Port = 8000;
  }
  StudioAnswer Get(const std::string &Target) {
    StudioRequest Request;
    Request.Method = "GET";
    Request.Target = Target;
    Request.Host = "127.0.0.1:8000";
    Request.Authorization = "Bearer " + State.Token;
    return StudioHandle(State, Request);
  }
};

std::string Escaped(const std::string &Path) {
  std::string Out;
  for (const char C : Path)
    Out += C == '/' ? std::string("%2F") : std::string(1, C);
  return Out;
}

void Answer(benchmark::State &State, const std::string &Route) {
  Studio S;
  const std::string Target = Route + Escaped(S.CarSet);
  for (auto _ : State) {
    const StudioAnswer A = S.Get(Target);
    if (A.Status != 200) State.SkipWithError(A.Body.c_str());
    benchmark::DoNotOptimize(A.Body.data());
  }
}
// The car set's data: its tables and every field of the form.
void BM_StudioCarSetData(benchmark::State &State) {
  Answer(State, "/api/carset?path=");
}
// All 19 pictures in one answer.
void BM_StudioCarSetPictures(benchmark::State &State) {
  Answer(State, "/api/carset/pictures?fix=0&path=");
}
BENCHMARK(BM_StudioCarSetData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudioCarSetPictures)->Unit(benchmark::kMillisecond);

namespace net = boost::asio;
namespace http = boost::beast::http;

// A Studio serving on a thread of its own, and a client that asks it over HTTP.
struct Served {
  ScratchDir Dir;
  std::string CarSet = Dir / "SEASON.GP2";
  StudioServer Server;
  std::thread Loop;
  Served() {
    WriteWholeFile(CarSet, BuildCarSet(MakeSeasonRecipe(1997)));
    StudioConfig Config;
    Config.Folders = {Dir.Path};
    std::string Error;
    if (!StudioOpen(Server, Config, Error)) throw std::runtime_error(Error);
    Loop = std::thread([this] { StudioServe(Server, 0); });
  }
  ~Served() {
    StudioStop(Server);
    Loop.join();
  }
  int Ask(const std::string &Method, const std::string &Target, const std::string &Body = "") {
    net::io_context Io;
    net::ip::tcp::socket Socket(Io);
    Socket.connect(
        {net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(Server.State.Port)});
    const std::string Raw = Method + " " + Target +
                            " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(Server.State.Port) +
                            "\r\nAuthorization: Bearer " + Server.State.Token +
                            "\r\nContent-Length: " + std::to_string(Body.size()) +
                            "\r\nConnection: close\r\n\r\n" + Body;
    net::write(Socket, net::buffer(Raw));
    boost::beast::flat_buffer Buffer;
    http::response<http::string_body> Response;
    boost::system::error_code Ec;
    http::read(Socket, Buffer, Response, Ec);
    return Ec ? 0 : static_cast<int>(Response.result_int());
  }
};

// A GET of the library, alone (Savers 0) or while Savers clients save the car set over and over.
void GetWhileSaving(benchmark::State &State, int Savers) {
  Served S;
  std::atomic<int> Stop{0};
  std::atomic<long> Saves{0};
  std::vector<std::thread> Clients;
  for (int k = 0; k < Savers; ++k)
    Clients.emplace_back([&, k] {
      for (int n = 0; !Stop; ++n) {
        const nlohmann::json Save = {
            {"path", S.CarSet},
            {"edits", {{"Drivers[0].Name", "Driver " + std::to_string(n)}}},
            {"out", S.Dir / ("OUT" + std::to_string(k) + ".GP2")},
            {"overwrite", true}};
        Saves += S.Ask("POST", "/api/carset/save", Save.dump()) == 200;
      }
    });
  if (Savers) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    if (S.Ask("GET", "/api/library") != 200) State.SkipWithError("the library was not answered");
    State.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
  Stop = 1;
  for (std::thread &C : Clients)
    C.join();
  State.counters["saves"] = static_cast<double>(Saves);
}
void BM_StudioGetAlone(benchmark::State &State) {
  GetWhileSaving(State, 0);
}
void BM_StudioGetWhileSaving(benchmark::State &State) {
  GetWhileSaving(State, 2);
}
BENCHMARK(BM_StudioGetAlone)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudioGetWhileSaving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

#ifdef __linux__
// velmora --studio as the user starts it, on a folder with the season's car set, once it has
// answered the library and waited a second: its resident memory (VmRSS), in kB.
void BM_StudioIdleResidentMemory(benchmark::State &State) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SEASON.GP2", BuildCarSet(MakeSeasonRecipe(1997)));
  double Resident = 0;
  for (auto _ : State) {
    StudioProcess Studio;
    StartStudioProcess(VELMORA_BIN, Dir.Path, 0, Studio);
    if (!Studio.Port) State.SkipWithError("velmora --studio printed no address");
    {
      net::io_context Io;
      net::ip::tcp::socket Socket(Io);
      Socket.connect(
          {net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(Studio.Port)});
      const std::string Raw =
          "GET /api/library HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(Studio.Port) +
          "\r\nAuthorization: Bearer " + Studio.Token + "\r\nConnection: close\r\n\r\n";
      net::write(Socket, net::buffer(Raw));
      boost::beast::flat_buffer Buffer;
      http::response<http::string_body> Response;
      boost::system::error_code Ec;
      http::read(Socket, Buffer, Response, Ec);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::ifstream Status("/proc/" + std::to_string(Studio.Child) + "/status");
    for (std::string Row; std::getline(Status, Row);)
      if (Row.rfind("VmRSS:", 0) == 0) Resident = std::stod(Row.substr(6));
  }
  State.counters["rss_kB"] = Resident;
}
BENCHMARK(BM_StudioIdleResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK_MAIN();
