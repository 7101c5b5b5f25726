// sheet_bench.cpp - velmora --sheet as a whole process, as a player runs it, on a version 160
// car set with tyres: the fixture's pictures (every pixel one of 16 colours at random, the
// worst case for the PNG's compression) and pictures of flat patches, as artwork mostly is.
#include <benchmark/benchmark.h>

#include "support/carset_fixture.h"
#include "support/run.h"

namespace {
std::vector<uint8_t> CarSet(bool Flat) {
  CarSetRecipe Recipe = MakeCarSetRecipe(1997, 160);
  if (Flat)
    for (int i = 0; i < 19; ++i)
      for (size_t p = 0; p < Recipe.Pixels[i].size(); ++p) {
        const size_t x = p % 256, y = p / 256;
        Recipe.Pixels[i][p] = static_cast<uint8_t>(((x / 24) * 7 + (y / 20) * 13 + i) % 200 + 32);
      }
  return BuildCarSet(Recipe);
}

void BM_SheetProcess(benchmark::State &State) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", CarSet(State.range(0) != 0));
  for (auto _ : State) {
    const RunResult R = RunProgram(VELMORA_BIN, {"--sheet", "SET.GP2", "sheet.png"}, Dir.Path);
    if (R.Status != 0) State.SkipWithError(R.Stderr.c_str());
  }
  State.SetLabel(State.range(0) ? "flat patches" : "random pixels");
}
BENCHMARK(BM_SheetProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
