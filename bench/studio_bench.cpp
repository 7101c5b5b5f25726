// studio_bench.cpp - the Studio's answers to a car set's page, handled as the server handles
// each request (its checks, the car set read, the JSON), on the season's car set
#include <benchmark/benchmark.h>

#include "studio/api.h"
#include "studio/state.h"
#include "support/run.h"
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
} // namespace

BENCHMARK_MAIN();
