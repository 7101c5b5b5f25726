// export_bench.cpp - a whole data patch, a whole export, and the floor that a whole export
// cannot go below (bench/floor.h), all in this process.
//
// The converter is a copy of /bin/true in the scratch working directory, so only the
// exporter's own work and the cost of starting a program are measured.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

#include "carset/identify.h"
#include "carset/layout.h"
#include "floor.h"
#include "game/patch.h"
#include "artwork/convert.h"
#include "report/globals.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/state.h"

namespace {
struct Bench {
  ScratchDir Dir;
  CarSetPlacement Placement;
  Bench() {
    std::filesystem::create_directory(Dir / "GP2");
    BuildInstallation(Dir / "GP2", InstallRecipe{});
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeCarSetRecipe(3, 160), &Placement));
    std::filesystem::copy_file("/bin/true", Dir / "GP2JAM");
    if (chdir(Dir.Path.c_str()) != 0) throw std::runtime_error("chdir");
    // The run's messages would only measure the terminal.
    if (!std::freopen("/dev/null", "w", stderr)) throw std::runtime_error("stderr");
  }
};

Bench &Setup() {
  static Bench B;
  return B;
}

void Prepare() {
  ResetRunState();
  CarSetVersion = CheckAndGetCarSetVersion("SET.GP2");
}

void BM_DataPatch(benchmark::State &State) {
  Setup();
  Prepare();
  const uint16_t Identified = CarSetVersion;
  for (auto _ : State) {
    ResetRunState();
    CarSetVersion = Identified;
    if (!PatchGameFiles("SET.GP2", "GP2")) State.SkipWithError("data patch failed");
  }
}
BENCHMARK(BM_DataPatch)->Unit(benchmark::kMillisecond);

void BM_WholeExport(benchmark::State &State) {
  Setup();
  for (auto _ : State) {
    Prepare();
    int Ok = PatchGameFiles("SET.GP2", "GP2");
    for (int Index = 0; Index < 19; ++Index)
      Ok &= ConvertBitmap(Index, "SET.GP2", "GP2");
    if (!Ok) State.SkipWithError("export failed");
  }
}
BENCHMARK(BM_WholeExport)->Unit(benchmark::kMillisecond);

// The least an export can do, with the same converter: the car set read once, one write into
// each game file, each BMP in one write, 19 starts.
void BM_ExportFloor(benchmark::State &State) {
  Setup();
  std::string Reason;
  for (auto _ : State)
    if (!ExportFloor("SET.GP2", "GP2", Reason)) State.SkipWithError(Reason.c_str());
}
BENCHMARK(BM_ExportFloor)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
