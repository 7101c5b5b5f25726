// backup_compare.cpp - what the backups cost, in paired, interleaved runs of whole programs
//
//     backup_compare [rounds]
//
// Three comparisons on fixtures built here from a seed, each program in a fresh copy of the
// files of its own, made before its clock starts:
//   - a first install (nothing kept yet) with backups against --no-backup, and against its
//     floor: --no-backup after a copy of the 21 files it keeps, synced;
//   - a later install (ORIGINAL kept, a second run recorded) with backups against --no-backup;
//   - a --restore of the later run, which puts back the 21 files an install writes, against cp
//     copying the same number of bytes (ORIGINAL's copies) over them, and against that copy
//     followed by a sync of the files, as durable as the restore's.
// It also prints the size of the later run's record, the JAMs' hard links aside.
// Printed are the medians of each side's wall time and the median and middle half of the
// per-round ratios. The files lie under $TMPDIR (else /tmp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "median.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"

extern char **environ;

namespace {
namespace fs = std::filesystem;

// Runs Program with Args in WorkDir, its messages thrown away; milliseconds to its end.
double TimeRun(const std::string &Program, const std::vector<std::string> &Args,
               const fs::path &WorkDir) {
  std::vector<char *> Argv = {const_cast<char *>(Program.c_str())};
  for (const std::string &Arg : Args)
    Argv.push_back(const_cast<char *>(Arg.c_str()));
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  if (chdir(WorkDir.c_str()) != 0) throw std::runtime_error("chdir " + WorkDir.string());
  const auto Start = std::chrono::steady_clock::now();
  pid_t Child = 0;
  if (posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + Program);
  int Status = 0;
  waitpid(Child, &Status, 0);
  const auto End = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&Actions);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw std::runtime_error(Program + " failed in " + WorkDir.string());
  return std::chrono::duration<double, std::milli>(End - Start).count();
}

// One side of a comparison: the state its files start from, and what it runs there.
struct Side {
  const char *Name;
  fs::path From;
  std::string Program;
  std::vector<std::string> Args;
};

double RunSide(const Side &S, const fs::path &Scratch) {
  fs::remove_all(Scratch);
  fs::copy(S.From, Scratch, fs::copy_options::recursive);
  // The copy's pages leave the way of the clock.
  sync();
  return TimeRun(S.Program, S.Args, Scratch);
}

void Compare(const char *Name, const Side &A, const Side &B, const fs::path &Scratch, int Rounds) {
  std::vector<double> AMs, BMs, Ratio;
  for (int Round = -2; Round < Rounds; ++Round) {
    double TA, TB;
    if (Round % 2 == 0) {
      TA = RunSide(A, Scratch);
      TB = RunSide(B, Scratch);
    } else {
      TB = RunSide(B, Scratch);
      TA = RunSide(A, Scratch);
    }
    if (Round < 0) continue; // warming the caches
    AMs.push_back(TA);
    BMs.push_back(TB);
    Ratio.push_back(TA / TB);
  }
  std::printf("%-16s %s %7.2f ms, %s %7.2f ms: ratio %.3f, middle half %.3f to %.3f (%d pairs)\n",
              Name, A.Name, Median(AMs), B.Name, Median(BMs), Median(Ratio), Median(Ratio, 0.25),
              Median(Ratio, 0.75), Rounds);
}
} // namespace

int main(int argc, char **argv) {
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  try {
    ScratchDir Dir;
    const fs::path Root = Dir.Path;
    const fs::path Pristine = Root / "pristine", Installed = Root / "installed",
                   Twice = Root / "twice";
    fs::create_directories(Pristine / "GP2");
    BuildInstallation((Pristine / "GP2").string(), InstallRecipe{});
    WriteWholeFile((Pristine / "SET.GP2").string(), BuildCarSet(MakeCarSetRecipe(3, 160)));
    WriteWholeFile((Pristine / "OTHER.GP2").string(), BuildCarSet(MakeCarSetRecipe(4, 160)));
    fs::copy_file(GP2JAM_BIN, Pristine / "GP2JAM");
    fs::copy(Pristine, Installed, fs::copy_options::recursive);
    TimeRun(VELMORA_BIN, {"SET.GP2", "GP2"}, Installed);
    fs::copy(Installed, Twice, fs::copy_options::recursive);
    TimeRun(VELMORA_BIN, {"OTHER.GP2", "GP2"}, Twice);

    const fs::path Scratch = Root / "run";
    Compare("first install", {"backups", Pristine, VELMORA_BIN, {"SET.GP2", "GP2"}},
            {"--no-backup", Pristine, VELMORA_BIN, {"SET.GP2", "GP2", "--no-backup"}}, Scratch,
            Rounds);
    // Its floor: the install without backups plus what the backups must do at the least, a
    // durable copy of the 21 files it keeps.
    Compare("first install, floor", {"backups", Pristine, VELMORA_BIN, {"SET.GP2", "GP2"}},
            {"no-backup+cp+sync",
             Pristine,
             "/bin/sh",
             {"-c",
              "mkdir K && cp -r GP2/GP2.EXE GP2/F1GSTATE.SAV GP2/GAMEJAMS K/ && sync K/GP2.EXE "
              "K/F1GSTATE.SAV K/GAMEJAMS/* && exec \"$0\" SET.GP2 GP2 --no-backup",
              VELMORA_BIN}},
            Scratch, Rounds);
    Compare("later install", {"backups", Installed, VELMORA_BIN, {"OTHER.GP2", "GP2"}},
            {"--no-backup", Installed, VELMORA_BIN, {"OTHER.GP2", "GP2", "--no-backup"}}, Scratch,
            Rounds);
    const std::string Original = "GP2/VELMORA.BAK/ORIGINAL/";
    Compare(
        "restore", {"--restore", Twice, VELMORA_BIN, {"--restore", "GP2"}},
        {"cp",
         Twice,
         "/bin/cp",
         {"-r", Original + "GP2.EXE", Original + "F1GSTATE.SAV", Original + "GAMEJAMS", "GP2/"}},
        Scratch, Rounds);
    // The same copy made durable, as a restore makes its files before renaming them.
    Compare("restore, synced", {"--restore", Twice, VELMORA_BIN, {"--restore", "GP2"}},
            {"cp+sync",
             Twice,
             "/bin/sh",
             {"-c",
              "cp -r \"$0\"GP2.EXE \"$0\"F1GSTATE.SAV \"$0\"GAMEJAMS GP2/ && sync GP2/GP2.EXE "
              "GP2/F1GSTATE.SAV GP2/GAMEJAMS/*",
              Original}},
            Scratch, Rounds);
    std::printf("record of the later run: %ju bytes\n",
                static_cast<uintmax_t>(fs::file_size(Twice / "GP2/VELMORA.BAK/RUNS/2/RECORD.TXT")));
    if (chdir("/") != 0) return 1;
  } catch (const std::exception &Error) {
    std::fprintf(stderr, "backup_compare: %s\n", Error.what());
    return 1;
  }
  return 0;
}
