// process_compare.cpp - whole programs against their floors, in paired, interleaved runs
//
//     process_compare [rounds]
//
// Two comparisons, each on fixtures built here from a seed:
//   - a whole export (velmora, real gp2jam, real JAMs) against export_floor, without backups,
//     whose cost backup_compare measures;
//   - one gp2jam call (a car BMP into a car JAM) against gp2jam_floor.
// Each round runs both programs of a pair once, in alternating order, every program in a copy
// of the files of its own; a few rounds first warm the caches. Printed are the medians of each
// program's wall time and processor time (its own and its children's), and the median and
// middle half of the per-round ratios of each. The files lie under $TMPDIR (else /tmp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/jam_fixture.h"
#include "support/random.h"
#include "support/run.h"

extern char **environ;

namespace {
namespace fs = std::filesystem;

struct Program {
  std::string Path;
  std::vector<std::string> Args;
  std::string WorkDir;
};

struct Timing {
  double Wall = 0;      // ms from the start of the program to the end of the wait for it
  double Processor = 0; // ms of processor time, user and system, its own and its children's
};

double Milliseconds(const timeval &Time) {
  return static_cast<double>(Time.tv_sec) * 1e3 + static_cast<double>(Time.tv_usec) / 1e3;
}

double ChildrenProcessorMs() {
  rusage Usage;
  getrusage(RUSAGE_CHILDREN, &Usage);
  return Milliseconds(Usage.ru_utime) + Milliseconds(Usage.ru_stime);
}

Timing TimeRun(const Program &P) {
  std::vector<char *> Argv;
  Argv.push_back(const_cast<char *>(P.Path.c_str()));
  for (const std::string &Arg : P.Args)
    Argv.push_back(const_cast<char *>(Arg.c_str()));
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // The messages would only measure the terminal.
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  if (chdir(P.WorkDir.c_str()) != 0) throw std::runtime_error("chdir " + P.WorkDir);
  const double ProcessorBefore = ChildrenProcessorMs();
  const auto Start = std::chrono::steady_clock::now();
  pid_t Child = 0;
  if (posix_spawn(&Child, P.Path.c_str(), &Actions, nullptr, Argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + P.Path);
  int Status = 0;
  waitpid(Child, &Status, 0);
  const auto End = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&Actions);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw std::runtime_error(P.Path + " failed in " + P.WorkDir);
  return {std::chrono::duration<double, std::milli>(End - Start).count(),
          ChildrenProcessorMs() - ProcessorBefore};
}

// The value below which the fraction At of the values lie, 0.5 for the median.
double Quantile(std::vector<double> Values, double At) {
  std::sort(Values.begin(), Values.end());
  const double Place = At * static_cast<double>(Values.size() - 1);
  const size_t Below = static_cast<size_t>(Place);
  const size_t Above = std::min(Below + 1, Values.size() - 1);
  return Values[Below] + (Values[Above] - Values[Below]) * (Place - static_cast<double>(Below));
}

void Compare(const char *Name, const Program &Whole, const Program &Floor, int Rounds) {
  for (int Warm = 0; Warm < 3; ++Warm) {
    TimeRun(Whole);
    TimeRun(Floor);
  }
  std::vector<double> WholeMs, FloorMs, Ratio, WholeCpu, FloorCpu, CpuRatio;
  for (int Round = 0; Round < Rounds; ++Round) {
    Timing W, F;
    if (Round % 2 == 0) {
      W = TimeRun(Whole);
      F = TimeRun(Floor);
    } else {
      F = TimeRun(Floor);
      W = TimeRun(Whole);
    }
    WholeMs.push_back(W.Wall);
    FloorMs.push_back(F.Wall);
    Ratio.push_back(W.Wall / F.Wall);
    WholeCpu.push_back(W.Processor);
    FloorCpu.push_back(F.Processor);
    CpuRatio.push_back(W.Processor / F.Processor);
  }
  std::printf("%s, %d pairs\n", Name, Rounds);
  const auto Line = [](const char *What, const std::vector<double> &A, const std::vector<double> &B,
                       const std::vector<double> &R) {
    std::printf("  %-10s %8.3f ms  floor %8.3f ms  ratio %.3f, middle half %.3f to %.3f\n", What,
                Quantile(A, 0.5), Quantile(B, 0.5), Quantile(R, 0.5), Quantile(R, 0.25),
                Quantile(R, 0.75));
  };
  Line("wall", WholeMs, FloorMs, Ratio);
  Line("processor", WholeCpu, FloorCpu, CpuRatio);
}

// A GP2 installation, the car set and the converter in Dir, as a player would lay them out.
void LayOutExport(const fs::path &Dir) {
  fs::create_directories(Dir / "GP2");
  BuildInstallation((Dir / "GP2").string(), InstallRecipe{});
  WriteWholeFile((Dir / "SET.GP2").string(), BuildCarSet(MakeCarSetRecipe(3, 160)));
  fs::copy_file(GP2JAM_BIN, Dir / "GP2JAM");
}

// A car JAM and a car BMP with as many colours as the car file's tables take.
void LayOutCall(const fs::path &Dir) {
  fs::create_directories(Dir);
  FixtureRandom Random(2);
  std::vector<uint8_t> Pixels(256 * 164);
  for (uint8_t &Pixel : Pixels)
    Pixel = static_cast<uint8_t>(Random.Next() % 200);
  WriteWholeFile((Dir / "WILLIAMS.BMP").string(), BuildBmp(256, 164, Pixels));
  WriteWholeFile((Dir / "WILLIAMS.JAM").string(), BuildGameJam(0, 1));
}
} // namespace

int main(int argc, char **argv) {
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  try {
    ScratchDir Dir;
    const fs::path Root = Dir.Path;
    for (const char *Part : {"velmora", "export_floor"})
      LayOutExport(Root / Part);
    for (const char *Part : {"gp2jam", "gp2jam_floor"})
      LayOutCall(Root / Part);
    Compare("whole export (velmora)",
            {VELMORA_BIN, {"SET.GP2", "GP2", "--no-backup"}, (Root / "velmora").string()},
            {EXPORT_FLOOR_BIN, {"SET.GP2", "GP2"}, (Root / "export_floor").string()}, Rounds);
    Compare("one gp2jam call",
            {GP2JAM_BIN, {"-BWILLIAMS.BMP", "-JWILLIAMS.JAM", "-Y"}, (Root / "gp2jam").string()},
            {GP2JAM_FLOOR_BIN, {"WILLIAMS.BMP", "WILLIAMS.JAM"}, (Root / "gp2jam_floor").string()},
            Rounds);
    // Leave the scratch directory before it goes.
    if (chdir("/") != 0) return 1;
  } catch (const std::exception &Error) {
    std::fprintf(stderr, "process_compare: %s\n", Error.what());
    return 1;
  }
  return 0;
}
