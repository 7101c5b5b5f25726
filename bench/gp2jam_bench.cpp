// gp2jam_bench.cpp - writing one car BMP into a car JAM (goal: under 5 ms)
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "converter/gp2jam.h"
#include "support/jam_fixture.h"
#include "support/run.h"

namespace {
std::vector<uint8_t> CarBmp() {
  // As many colours as the car file's tables take, spread over the whole picture.
  FixtureRandom Random(2);
  std::vector<uint8_t> Pixels(256 * 164);
  for (uint8_t &Pixel : Pixels)
    Pixel = static_cast<uint8_t>(Random.Next() % 200);
  return BuildBmp(256, 164, Pixels);
}

// The conversion alone, in memory.
void BM_CarBmpIntoJam(benchmark::State &State) {
  const std::vector<uint8_t> Jam = BuildGameJam(0, 1);
  const std::vector<uint8_t> Bmp = CarBmp();
  for (auto _ : State) {
    std::vector<uint8_t> Bytes = Jam;
    ConvertError Error;
    if (!ConvertBmpIntoJam(Bytes, Bmp, Error)) State.SkipWithError(Error.Reason.c_str());
    benchmark::DoNotOptimize(Bytes.data());
  }
}
BENCHMARK(BM_CarBmpIntoJam)->Unit(benchmark::kMillisecond);

// The whole program as velmora runs it: read both files, convert, write beside, flush, rename.
void BM_CarBmpIntoJamFile(benchmark::State &State) {
  ScratchDir Dir;
  const std::string JamPath = Dir / "WILLIAMS.JAM";
  const std::string BmpPath = Dir / "WILLIAMS.BMP";
  WriteWholeFile(JamPath, BuildGameJam(0, 1));
  WriteWholeFile(BmpPath, CarBmp());
  std::string B = "-B" + BmpPath, J = "-J" + JamPath, Y = "-Y", Name = "gp2jam";
  char *Argv[] = {Name.data(), B.data(), J.data(), Y.data(), nullptr};
  for (auto _ : State)
    if (Gp2JamMain(4, Argv) != 0) State.SkipWithError("gp2jam failed");
}
BENCHMARK(BM_CarBmpIntoJamFile)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
