// capture_bench.cpp - velmora --capture as a whole process against velmora --extract of a car
// set with the same pictures (goal: at most 1.2 times): the capture reads GP2.EXE, the save
// file and 19 JAMs and writes one file, --extract reads one car set and writes 21.
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>

#include "median.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

double Milliseconds(const std::string &Dir, const std::vector<std::string> &Args) {
  const auto Start = std::chrono::steady_clock::now();
  const RunResult R = RunProgramOnHost(VELMORA_BIN, Args, Dir, -1);
  const auto End = std::chrono::steady_clock::now();
  if (R.Status != 0) throw std::runtime_error(R.Stderr);
  return std::chrono::duration<double, std::milli>(End - Start).count();
}

// In pairs whose order alternates; the medians of each and of the per-pair ratio.
void BM_CaptureAgainstExtract(benchmark::State &State) {
  ScratchDir Dir;
  CarSetRecipe Recipe = MakeCarSetRecipe(2026, 160);
  Recipe.GameSettings[13] = 3; // a pit speed the capture takes back
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(Recipe));
  fs::create_directory(FsPath(Dir / "GP2"));
  InstallRecipe Install;
  Install.Seed = 2026;
  BuildInstallation(Dir / "GP2", Install);
  fs::copy_file(GP2JAM_BIN, FsPath(Dir / (OnWindows ? "GP2JAM.EXE" : "GP2JAM")));
  if (RunProgramOnHost(VELMORA_BIN, {"--quiet", "--no-backup", "SET.GP2", "GP2"}, Dir.Path, -1)
          .Status != 0)
    State.SkipWithError("the install failed");
  std::vector<double> Capture, Extract, Ratio;
  int Round = 0;
  for (auto _ : State) {
    double C = 0, E = 0;
    const auto OneExtract = [&] {
      State.PauseTiming();
      fs::remove_all(FsPath(Dir / "x"));
      State.ResumeTiming();
      E = Milliseconds(Dir.Path, {"--extract", "SET.GP2", "x"});
    };
    const auto OneCapture = [&] {
      C = Milliseconds(Dir.Path, {"--capture", "GP2", "OUT.GP2", "--force"});
    };
    if (Round++ % 2) {
      OneCapture();
      OneExtract();
    } else {
      OneExtract();
      OneCapture();
    }
    Capture.push_back(C);
    Extract.push_back(E);
    Ratio.push_back(C / E);
  }
  State.counters["capture_ms"] = Median(Capture);
  State.counters["extract_ms"] = Median(Extract);
  State.counters["ratio"] = Median(Ratio);
  State.counters["ratio_q1"] = Median(Ratio, 0.25);
  State.counters["ratio_q3"] = Median(Ratio, 0.75);
}
BENCHMARK(BM_CaptureAgainstExtract)->Iterations(41)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
