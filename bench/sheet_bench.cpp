// sheet_bench.cpp - velmora --sheet on a version 160 car set with tyres: as a whole process, as
// a player runs it, on the fixture's pictures (every pixel one of 16 colours at random, the
// worst case for the PNG's compression) and on pictures of flat patches, as artwork mostly is;
// and the sample's sheet in this process, with the most heap it takes at once (goals: 25 ms
// and 4 MB).
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <malloc.h>

#include "commands/sheet.h"
#include "support/carset_fixture.h"
#include "support/run.h"
#include "support/season_fixture.h"

// Every allocation of this program counted, for the heap's high-water mark: the C library's
// own functions underneath, so that what libraries allocate with malloc is counted too.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);

namespace {
std::atomic<size_t> HeapNow{0}, HeapMost{0};
void Counted(void *P) {
  if (!P) return;
  const size_t Now = HeapNow += malloc_usable_size(P);
  size_t Most = HeapMost;
  while (Now > Most && !HeapMost.compare_exchange_weak(Most, Now)) {
  }
}
void Uncounted(void *P) {
  if (P) HeapNow -= malloc_usable_size(P);
}
} // namespace

extern "C" void *malloc(size_t Size) {
  void *P = __libc_malloc(Size);
  Counted(P);
  return P;
}
extern "C" void *calloc(size_t Count, size_t Size) {
  void *P = __libc_calloc(Count, Size);
  Counted(P);
  return P;
}
extern "C" void *realloc(void *Old, size_t Size) {
  Uncounted(Old);
  void *P = __libc_realloc(Old, Size);
  Counted(P ? P : (Size ? Old : nullptr));
  return P;
}
extern "C" void free(void *P) {
  Uncounted(P);
  __libc_free(P);
}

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
    const RunResult R =
        RunProgram(VELMORA_BIN, {"--sheet", "SET.GP2", "sheet.png", "--force"}, Dir.Path);
    if (R.Status != 0) State.SkipWithError(R.Stderr.c_str());
  }
  State.SetLabel(State.range(0) ? "flat patches" : "random pixels");
}
BENCHMARK(BM_SheetProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Quiet : Reporter {
  std::string Said;
  void Say(const std::string &Text) override { Said += Text; }
  void Print(const std::string &) override {}
  void Banner() override {}
  void Usage() override {}
};

// The sample's car set (the invented season), its sheet drawn and written by the function.
void BM_SheetOfTheSample(benchmark::State &State) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "SAMPLE.GP2", BuildCarSet(MakeSeasonRecipe(1997, 160)));
  SheetRequest Request;
  Request.CarSet = Dir / "SAMPLE.GP2";
  Request.Out = Dir / "sheet.png";
  Request.Force = 1;
  size_t Most = 0;
  for (auto _ : State) {
    Quiet Report;
    const size_t Before = HeapNow;
    HeapMost = Before;
    if (Sheet(Request, Report).Done.Status != 0) State.SkipWithError(Report.Said.c_str());
    Most = std::max(Most, HeapMost - Before);
  }
  State.counters["heap_MB"] = static_cast<double>(Most) / (1 << 20);
}
BENCHMARK(BM_SheetOfTheSample)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
