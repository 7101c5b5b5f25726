// run_interrupt_posix_test.cpp - an interrupt of a whole run on a POSIX host
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "support/backup_scene.h"
#include "support/run_scene.h"

namespace {
namespace fs = std::filesystem;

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
      {"SIGHUP", SIGHUP, -1, SIGHUP},
  };
  // No core file from SIGQUIT in the working directory.
  rlimit OldCore;
  getrlimit(RLIMIT_CORE, &OldCore);
  const rlimit NoCore = {0, OldCore.rlim_max};
  setrlimit(RLIMIT_CORE, &NoCore);
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    RunScene S(MakeCarSetRecipe(74, 160), {{"FAKE_GP2JAM_HANG", "1"}});
    const auto Before = GameFilesIn(S.Work / "GP2");
    RunResult R;
    std::atomic<bool> Done = false;
    std::thread Velmora([&] {
      R = S.Run({});
      Done = true;
    });
    // The converter has started on the first car once its record is there.
    const std::string Pids = S.Record / "0.pid";
    for (int Wait = 0; Wait < 6000 && !fs::exists(S.Record / "0.args"); ++Wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    long Converter = 0, Parent = 0;
    std::ifstream(Pids) >> Converter >> Parent;
    ASSERT_GT(Parent, 1) << "the converter never started";
    kill(static_cast<pid_t>(Parent), c.Signal);
    // Should velmora not end, every converter it started is killed so the test fails, not hangs.
    for (int Wait = 0; Wait < 2000 && !Done; ++Wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Done) << "velmora did not end on the interrupt";
    while (!Done) {
      long Pid = 0, Ignored = 0;
      for (int N = 0; std::ifstream(S.Record / (std::to_string(N) + ".pid")) >> Pid >> Ignored; ++N)
        kill(static_cast<pid_t>(Pid), SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Velmora.join();

    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Signal, c.EndSignal);
    // The data patch had finished; after the interrupt only the line that says so, and the way
    // back.
    EXPECT_EQ(R.Stderr, BannerText + "Game : " + FixtureVersionString(0) +
                            "\n\nData File(s) Patched!\n\n" + InterruptedLine + RestoreHint("GP2"));
    EXPECT_EQ(S.Converted(), std::vector<std::string>{JamArg(0)});
    EXPECT_EQ(ListDir(S.Work.Path), (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2"}));
    // velmora waited for the converter, which the interrupt ended too.
    EXPECT_EQ(kill(static_cast<pid_t>(Converter), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // The run had kept what it was about to write: a restore undoes it.
    EXPECT_EQ(RunProgram(VELMORA_BIN, {"--restore", "GP2"}, S.Work.Path).Status, 0);
    EXPECT_TRUE(GameFilesIn(S.Work / "GP2") == Before);
  }
  setrlimit(RLIMIT_CORE, &OldCore);
}
} // namespace
