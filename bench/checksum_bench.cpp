// checksum_bench.cpp - verifying the trailer of a 1 MB car set (goal: at least 1 GB/s)
#include <benchmark/benchmark.h>

#include "carset/checksum.h"
#include "support/carset_fixture.h"
#include "support/run.h"

// Builds one file of seeded noise outside the timed loop, then verifies that same file by its path
// on each iteration, so the rate includes whatever file access the check makes.
static void BM_IsCheckSum1MB(benchmark::State &State) {
  ScratchDir Dir;
  std::vector<uint8_t> File(1 << 20);
  FixtureRandom(7).Fill(File.data(), File.size());
  // Must follow the fill, which overwrites the whole buffer, its end included.
  RenewTrailer(File);
  WriteWholeFile(Dir / "SET.GP2", File);
  for (auto _ : State)
    if (!IsCheckSum(Dir / "SET.GP2")) State.SkipWithError("trailer does not verify");
  // Each iteration counts as 1 << 20 = 1048576 bytes, trailer included.
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                          static_cast<int64_t>(File.size()));
}
BENCHMARK(BM_IsCheckSum1MB)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
