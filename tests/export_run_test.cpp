// export_run_test.cpp - the complete run through velmora with a test converter, and interrupts
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "host/signals.h"
#include "support/carset_fixture.h"
#include "support/fake_converter.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
namespace fs = std::filesystem;

// A working directory with SET.GP2, an installation GP2 and the test converter as GP2JAM, which
// records its calls into Record; the converter's settings reach it through the environment.
struct RunScene {
  // Two folders, so that the converter's records do not show up when a test lists Work for files
  // left behind.
  ScratchDir Work, Record;
  RunScene(const CarSetRecipe &Recipe,
           const std::vector<std::pair<const char *, std::string>> &Env) {
    WriteWholeFile(Work / "SET.GP2", BuildCarSet(Recipe));
    fs::create_directory(Work / "GP2");
    InstallRecipe Install;
    Install.Seed = Recipe.Seed;
    BuildInstallation(Work / "GP2", Install);
    fs::copy_file(TOOL_fake_gp2jam, Work / "GP2JAM");
    // setenv changes the whole test process, so one scene at a time may live. The reset comes
    // before the loop, so that it cannot undo this scene's own settings.
    ResetFakeConverter(Record.Path);
    for (const auto &[Name, Value] : Env)
      setenv(Name, Value.c_str(), 1);
  }
  ~RunScene() { ResetFakeConverter(""); }
  RunResult Run(const std::vector<std::string> &Options) const {
    std::vector<std::string> Args = {"SET.GP2", "GP2"};
    Args.insert(Args.end(), Options.begin(), Options.end());
    return RunProgram(VELMORA_BIN, Args, Work.Path);
  }
  // The JAM file each call of the converter was given, by name.
  std::vector<std::string> Converted() const {
    std::vector<std::string> Names;
    // Records are numbered from 0 without a gap: the loop ends at the first number that has no
    // file, so 0.args to 2.args give three names in call order.
    for (int N = 0; fs::exists(Record / (std::to_string(N) + ".args")); ++N) {
      std::ifstream In(Record / (std::to_string(N) + ".args"));
      std::string Line;
      for (int i = 0; i < 3; ++i)
        std::getline(In, Line);
      Names.push_back(Line);
    }
    return Names;
  }
};

std::string JamArg(int Index) {
  return std::string("-JGP2/GAMEJAMS/") + FixtureJamNames[Index] + ".JAM";
}

// What each export prints: a failed converter and a missing JAM file differ.
enum Outcome { Patched, ConverterFailed, JamMissing };
// A missing JAM, for which the converter is not called, has no banner ahead of its line; the other
// two outcomes begin with one.
std::string ExportText(int Index, Outcome What) {
  const std::string Name = FixtureJamNames[Index];
  if (What == JamMissing) return "Couldn't Open " + Name + ".JAM!\n\n";
  if (What == ConverterFailed) return BannerText + "Error Patching " + Name + ".JAM!\n\n";
  return BannerText + Name + ".JAM Patched!\n\n";
}

// Builds the expected output and the expected converter calls from one table row, then compares
// both with a real run. Rows with failures still list their full set in Exported: a failed bitmap
// must not stop those after it, but it changes the final verdict and the exit status.
TEST(ExportRun, TheCompleteRun) {
  const std::string Data = "Game : " + FixtureVersionString(0) + "\n\nData File(s) Patched!\n\n";
  struct Case {
    const char *Name;
    CarSetRecipe Recipe;
    std::vector<std::pair<const char *, std::string>> Env;
    std::vector<std::string> Options;
    const char *RemoveJam;
    // False in the rows that give both -D and -G. With just one of them, as in "no tyres asked
    // for" (-D) and "a tyre fails too" (-G), the data files are still patched and their text is
    // expected.
    bool DataPatch;
    std::vector<int> Exported; // bitmap indexes, in the order they are tried
    std::vector<std::pair<int, Outcome>> Failures;
  };
  // Bitmap indexes 0 to 13 are cars, 14 is the helmets and 15 to 18 are the tyres.
  std::vector<int> All, CarsAndHelmets, Tyres = {15, 16, 17, 18};
  for (int i = 0; i < 19; ++i)
    All.push_back(i);
  for (int i = 0; i < 15; ++i)
    CarsAndHelmets.push_back(i);
  const Case Cases[] = {
      {"all exported, v160", MakeCarSetRecipe(61, 160), {}, {}, nullptr, true, All, {}},
      {"all exported, v120", MakeCarSetRecipe(62, 120), {}, {}, nullptr, true, All, {}},
      {"all exported without tyres",
       MakeCarSetRecipe(63, 160, false),
       {},
       {},
       nullptr,
       true,
       CarsAndHelmets,
       {}},
      {"one car's converter fails",
       MakeCarSetRecipe(64, 160),
       {{"FAKE_GP2JAM_FAIL_ON", "LOTUS"}},
       {},
       nullptr,
       true,
       All,
       {{5, ConverterFailed}}},
      {"one car's JAM missing",
       MakeCarSetRecipe(65, 120),
       {},
       {},
       "MCLAREN.JAM",
       true,
       All,
       {{3, JamMissing}}},
      {"a tyre fails too",
       MakeCarSetRecipe(66, 160),
       {{"FAKE_GP2JAM_FAIL_ON", "B2FTR"}},
       {"-G"},
       "FERRARI.JAM",
       true,
       All,
       {{10, JamMissing}, {16, ConverterFailed}}},
      {"-D -G with tyres still reads HasTyres",
       MakeCarSetRecipe(67, 160),
       {},
       {"-D", "-G"},
       nullptr,
       false,
       All,
       {}},
      {"-D -G with tyres, v120",
       MakeCarSetRecipe(68, 120),
       {},
       {"-d", "-g"},
       nullptr,
       false,
       All,
       {}},
      {"tyres only",
       MakeCarSetRecipe(69, 160),
       {},
       {"-D", "-G", "-C", "-H"},
       nullptr,
       false,
       Tyres,
       {}},
      {"tyres only, car set without tyres",
       MakeCarSetRecipe(70, 160, false),
       {},
       {"-D", "-G", "-C", "-H"},
       nullptr,
       false,
       {},
       {}},
      {"no tyres asked for",
       MakeCarSetRecipe(71, 160),
       {},
       {"-T", "-D"},
       nullptr,
       true,
       CarsAndHelmets,
       {}},
      {"helmets only",
       MakeCarSetRecipe(72, 120),
       {},
       {"-D", "-G", "-C", "-T"},
       nullptr,
       false,
       {14},
       {}},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    RunScene S(c.Recipe, c.Env);
    if (c.RemoveJam) fs::remove(S.Work / "GP2/GAMEJAMS/" + c.RemoveJam);
    const RunResult R = S.Run(c.Options);

    std::string Expected = BannerText + (c.DataPatch ? Data : "");
    std::vector<std::string> Converted;
    for (int Index : c.Exported) {
      Outcome What = Patched;
      for (const auto &[FailedIndex, How] : c.Failures)
        if (FailedIndex == Index) What = How;
      Expected += ExportText(Index, What);
      // A missing JAM is reported without a converter call, while a failing converter was called.
      // In the row with FERRARI.JAM removed and B2FTR failing, 19 bitmaps are tried and 18 calls
      // recorded.
      if (What != JamMissing) Converted.push_back(JamArg(Index));
    }
    Expected += BannerText + (c.Failures.empty() ? SuccessVerdict : FailureVerdict + UsageText);
    EXPECT_EQ(R.Status, c.Failures.empty() ? 0 : 1);
    EXPECT_EQ(R.Stderr, Expected);
    EXPECT_EQ(S.Converted(), Converted);
    EXPECT_EQ(ListDir(S.Work.Path), (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2"}));
  }
}

TEST(ExportRun, WithTheRealConverterEveryJamChanges) {
  RunScene S(MakeCarSetRecipe(73, 160), {});
  // copy_file throws when its target exists, so the test converter has to go first.
  fs::remove(S.Work / "GP2JAM");
  fs::copy_file(GP2JAM_BIN, S.Work / "GP2JAM");
  std::vector<std::vector<uint8_t>> Before;
  for (const char *Name : FixtureJamNames)
    Before.push_back(ReadWholeFile(S.Work / "GP2/GAMEJAMS/" + Name + ".JAM"));
  const RunResult R = S.Run({"-D", "-G"});
  std::string Expected = BannerText;
  for (int i = 0; i < 19; ++i)
    Expected += ExportText(i, Patched);
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr, Expected + BannerText + SuccessVerdict);
  for (int i = 0; i < 19; ++i) {
    const std::vector<uint8_t> After =
        ReadWholeFile(S.Work / "GP2/GAMEJAMS/" + FixtureJamNames[i] + ".JAM");
    EXPECT_EQ(After.size(), Before[i].size()) << FixtureJamNames[i];
    EXPECT_FALSE(After == Before[i]) << FixtureJamNames[i];
  }
}

// ---- Interrupts ---------------------------------------------------------------------------------

// Runs in a child: catches interrupts, receives Signal, shows it lived on, then ends at the
// safe point.
[[noreturn]] void InterruptedAtASafePoint(int Signal) {
  // SIGQUIT's default action dumps core. The limit is set in the death test's child, so the test
  // process keeps its own.
  const rlimit NoCore = {0, 0};
  setrlimit(RLIMIT_CORE, &NoCore);
  HostCatchInterrupts();
  // raise returns once the signal has been handled, so the next line is reached only if the
  // default action did not end the process.
  raise(Signal);
  std::fprintf(stderr, "lived on, interrupted %d\n", HostInterrupted());
  // Must not return here: the extra line and the exit code 0 would both fail the caller's checks.
  HostEndIfInterrupted();
  std::fprintf(stderr, "not ended\n");
  std::_Exit(0);
}

// googletest runs suites whose names end in DeathTest first, so these children are forked before
// the test below starts its threads. SIGINT ends with exit code 128 + 2 = 130, the other two by
// the signal itself.
TEST(ExportInterruptDeathTest, AnInterruptWaitsForTheSafePoint) {
  EXPECT_EXIT(InterruptedAtASafePoint(SIGINT), testing::ExitedWithCode(130),
              "^lived on, interrupted 1\n$");
  EXPECT_EXIT(InterruptedAtASafePoint(SIGTERM), testing::KilledBySignal(SIGTERM),
              "^lived on, interrupted 1\n$");
  EXPECT_EXIT(InterruptedAtASafePoint(SIGQUIT), testing::KilledBySignal(SIGQUIT),
              "^lived on, interrupted 1\n$");
}

TEST(ExportInterrupt, AnInterruptWhileTheConverterRunsLeavesNothingBehind) {
  struct Case {
    const char *Name;
    int Signal;
    int Status;    // exit status, -1 when ended by the signal
    int EndSignal; // the signal that ended it, 0 when it exited
  };
  const Case Cases[] = {
      {"SIGINT", SIGINT, 130, 0},
      {"SIGTERM", SIGTERM, -1, SIGTERM},
      {"SIGQUIT", SIGQUIT, -1, SIGQUIT},
  };
  // No core file from SIGQUIT in the working directory.
  rlimit OldCore;
  getrlimit(RLIMIT_CORE, &OldCore);
  // The hard limit stays as it was: a process without privileges can lower it but not raise it
  // again, and the old limits are put back at the end. velmora and its converter inherit this one.
  const rlimit NoCore = {0, OldCore.rlim_max};
  setrlimit(RLIMIT_CORE, &NoCore);
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    RunScene S(MakeCarSetRecipe(74, 160), {{"FAKE_GP2JAM_HANG", "1"}});
    RunResult R;
    std::atomic<bool> Done = false;
    // Run blocks until velmora ends, so it gets a thread of its own. R is written before Done is
    // set and read after the join, so the two threads do not touch it together.
    std::thread Velmora([&] {
      R = S.Run({});
      Done = true;
    });
    // The converter has started on the first car once its record is there.
    const std::string Pids = S.Record / "0.pid";
    // Waits up to 6000 * 10 ms = 60 s. The pid file is read right after, so it has to be complete
    // before 0.args appears.
    for (int Wait = 0; Wait < 6000 && !fs::exists(S.Record / "0.args"); ++Wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Both stay 0 when there is no record. A kill to pid 0 would go to the test's own process
    // group, so the signal is sent only to a parent above 1.
    long Converter = 0, Parent = 0;
    std::ifstream(Pids) >> Converter >> Parent;
    ASSERT_GT(Parent, 1) << "the converter never started";
    // velmora alone gets the signal, unlike a terminal's Ctrl-C, which reaches the whole
    // foreground process group.
    kill(static_cast<pid_t>(Parent), c.Signal);
    // Should velmora not end, every converter it started is killed so the test fails, not hangs.
    for (int Wait = 0; Wait < 2000 && !Done; ++Wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Done) << "velmora did not end on the interrupt";
    // Repeats until velmora ends, since killing one converter may let it start the next, whose pid
    // file has a higher number.
    while (!Done) {
      long Pid = 0, Ignored = 0;
      for (int N = 0; std::ifstream(S.Record / (std::to_string(N) + ".pid")) >> Pid >> Ignored; ++N)
        kill(static_cast<pid_t>(Pid), SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Velmora.join();

    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Signal, c.EndSignal);
    // The data patch had finished; after the interrupt nothing more is printed.
    EXPECT_EQ(R.Stderr,
              BannerText + "Game : " + FixtureVersionString(0) + "\n\nData File(s) Patched!\n\n");
    EXPECT_EQ(S.Converted(), std::vector<std::string>{JamArg(0)});
    EXPECT_EQ(ListDir(S.Work.Path), (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2"}));
    // velmora waited for the converter, which the interrupt ended too.
    EXPECT_EQ(kill(static_cast<pid_t>(Converter), 0), -1);
    // Signal 0 sends nothing and just looks for the process. An ended child not yet waited for
    // would still be found, so ESRCH shows that it was also reaped.
    EXPECT_EQ(errno, ESRCH);
  }
  setrlimit(RLIMIT_CORE, &OldCore);
}
} // namespace
