// extract_bench.cpp - velmora --extract of the sample's car set (the invented season) into a new
// folder, as a whole process (goal: 10 ms): 21 files staged, synced together, renamed, and the
// folder synced once. The files lie under $TMPDIR, else /tmp: on a disk the syncs count.
#include <benchmark/benchmark.h>
#include <filesystem>

#include "support/carset_fixture.h"
#include "support/run.h"
#include "support/season_fixture.h"

namespace {
void BM_ExtractTheSample(benchmark::State &State) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SAMPLE.GP2", BuildCarSet(MakeSeasonRecipe(1997, 160)));
  for (auto _ : State) {
    const RunResult R = RunProgram(VELMORA_BIN, {"--extract", "SAMPLE.GP2", "x"}, Dir.Path);
    if (R.Status != 0) State.SkipWithError(R.Stderr.c_str());
    State.PauseTiming();
    std::filesystem::remove_all(Dir / "x");
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ExtractTheSample)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
