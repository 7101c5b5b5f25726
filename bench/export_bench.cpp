// export_bench.cpp - a whole data patch, a whole export, and the floor that a whole export
// cannot go below (bench/floor.h), all in this process.
//
// The converter is a copy of /bin/true in the scratch working directory, so only the
// exporter's own work and the cost of starting a program are measured.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

#include "artwork/convert.h"
#include "carset/layout.h"
#include "commands/install.h"
#include "floor.h"
#include "game/patch.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/step_run.h"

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

void BM_DataPatch(benchmark::State &State) {
  Setup();
  StepRun Step;
  Step.Options.NoBackup = 1; // their cost is backup_compare's
  for (auto _ : State)
    if (!PatchGameFiles(Step.Start("SET.GP2", "GP2"))) State.SkipWithError("data patch failed");
}
BENCHMARK(BM_DataPatch)->Unit(benchmark::kMillisecond);

// The whole install as the command line runs it, the car set read once.
void BM_WholeExport(benchmark::State &State) {
  Setup();
  StreamReporter Report;
  for (auto _ : State) {
    CarSet Set;
    InstallRequest Request;
    Request.Read = ReadCarSet("SET.GP2", &Set);
    Request.Set = &Set;
    Request.Game = "GP2";
    Request.Options.NoBackup = 1;
    if (Install(Request, Report).Status() != 0) State.SkipWithError("export failed");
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
