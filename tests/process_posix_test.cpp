// process_posix_test.cpp - whole runs of velmora in a hostile process: closed standard streams,
// a file size limit, a pipe that closes, a terminal that hangs up
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "carset/checksum.h"
#include "support/random.h"
#include "support/run_scene.h"

namespace {
// Starts velmora on the scene with Prepare run in the child just before the program starts.
pid_t Start(const RunScene &S, const std::vector<std::string> &Options,
            const std::function<void()> &Prepare) {
  std::vector<std::string> Args = {VELMORA_BIN, "SET.GP2", "GP2"};
  Args.insert(Args.end(), Options.begin(), Options.end());
  const pid_t Child = fork();
  if (Child == 0) {
    if (chdir(S.Work.Path.c_str()) != 0) _exit(126);
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, 0), dup2(Null, 1), dup2(Null, 2);
    close(Null);
    Prepare();
    std::vector<char *> Argv;
    for (std::string &Arg : Args)
      Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    execv(VELMORA_BIN, Argv.data());
    _exit(127);
  }
  return Child;
}

RunResult Wait(pid_t Child) {
  int WaitStatus = 0;
  waitpid(Child, &WaitStatus, 0);
  RunResult R;
  if (WIFEXITED(WaitStatus)) R.Status = WEXITSTATUS(WaitStatus);
  if (WIFSIGNALED(WaitStatus)) R.Signal = WTERMSIG(WaitStatus);
  return R;
}

// The game files of a scene, and those that a run with nothing in its way leaves.
struct GameFiles {
  std::vector<uint8_t> Exe, Save;
  bool operator==(const GameFiles &) const = default;
};
GameFiles Read(const RunScene &S) {
  return {ReadWholeFile(S.Work / "GP2/GP2.EXE"), ReadWholeFile(S.Work / "GP2/F1GSTATE.SAV")};
}
GameFiles PatchedByANormalRun(const CarSetRecipe &Recipe, const std::vector<std::string> &Options) {
  RunScene S(Recipe, {});
  const RunResult R = S.Run(Options);
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  return Read(S);
}

const std::vector<std::string> Clean = {"GP2", "GP2JAM", "SET.GP2"};

TEST(ProcessStart, AClosedStandardStreamIsNoGameFile) {
  const CarSetRecipe Recipe = MakeCarSetRecipe(41, 160);
  const std::vector<std::string> DataOnly = {"-C", "-H", "-T"};
  const GameFiles Patched = PatchedByANormalRun(Recipe, DataOnly);
  for (int Fd = 0; Fd <= 2; ++Fd) {
    SCOPED_TRACE("descriptor " + std::to_string(Fd) + " closed");
    RunScene S(Recipe, {});
    // Without its save file the run has a message to give after opening GP2.EXE.
    std::filesystem::remove(S.Work / "GP2/F1GSTATE.SAV");
    const GameFiles Before = Read(S);
    const RunResult R = Wait(Start(S, DataOnly, [Fd] { close(Fd); }));
    EXPECT_EQ(R.Status, 0);
    EXPECT_TRUE(ReadWholeFile(S.Work / "GP2/GP2.EXE") == Patched.Exe);
    EXPECT_NE(Before.Exe, Patched.Exe);
  }
}

TEST(ProcessStart, AFileSizeLimitFailsTheDataPatchAndLeavesTheFilesAsTheyWere) {
  struct Case {
    const char *Name;
    rlim_t Limit; // bytes
    bool Ignored; // SIGXFSZ ignored by whoever started velmora
    bool PutBack; // some writes went in before the one that failed
  } Cases[] = {
      {"below every write", 500'000, false, false},
      {"below every write, SIGXFSZ ignored", 500'000, true, false},
      {"inside the data", 1'960'000, false, true},
      {"inside the data, SIGXFSZ ignored", 1'960'000, true, true},
  };
  const CarSetRecipe Recipe = MakeCarSetRecipe(42, 160);
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    RunScene S(Recipe, {});
    const GameFiles Before = Read(S);
    const int Err = open((S.Record / "stderr").c_str(), O_WRONLY | O_CREAT, 0644);
    // Without backups, whose copies the limit would stop first ("Couldn't Back Up").
    const RunResult R = Wait(Start(S, {"-C", "-H", "-T", "--no-backup"}, [&] {
      dup2(Err, 2);
      std::signal(SIGXFSZ, c.Ignored ? SIG_IGN : SIG_DFL);
      const rlimit Limit = {c.Limit, c.Limit};
      setrlimit(RLIMIT_FSIZE, &Limit);
    }));
    close(Err);
    const std::vector<uint8_t> Text = ReadWholeFile(S.Record / "stderr");
    const std::string Stderr(Text.begin(), Text.end());
    EXPECT_EQ(R.Signal, 0);
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(Stderr.find("Couldn't Write " + NativePath("GP2/GP2.EXE") + " (File too large)!\n\n" +
                          (c.PutBack ? "Data File(s) Put Back as They Were!\n\n" : "") +
                          "Error Patching Data File(s)!\n\n"),
              std::string::npos)
        << Stderr;
    EXPECT_TRUE(Read(S) == Before);
    EXPECT_EQ(ListDir(S.Work.Path), Clean);
  }
}

// Runs that are hung up on, or whose standard error is a pipe closed part way, at moments spread
// over a whole run.
TEST(ProcessStart, AHangUpOrAClosedPipeAtAnyMomentLeavesNoHalfDoneFile) {
  const CarSetRecipe Recipe = MakeCarSetRecipe(43, 160);
  const GameFiles Patched = PatchedByANormalRun(Recipe, {});
  const auto Began = std::chrono::steady_clock::now();
  PatchedByANormalRun(Recipe, {});
  const int RunMicroseconds =
      static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - Began)
                           .count());
  FixtureRandom Random(43);
  int HungUp = 0;
  for (int Run = 0; Run < 40; ++Run) {
    const bool HangUp = Run % 2 == 0;
    SCOPED_TRACE(std::string(HangUp ? "hang-up" : "closed pipe") + ", run " + std::to_string(Run));
    RunScene S(Recipe, {});
    const GameFiles Before = Read(S);
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const pid_t Child = Start(S, {}, [&] {
      dup2(Pipe[1], 2);
      close(Pipe[0]);
      close(Pipe[1]);
      std::signal(SIGPIPE, SIG_DFL);
    });
    close(Pipe[1]);
    if (HangUp) {
      // Standard error is drained meanwhile, so the run never waits on it.
      std::thread Drain([&] {
        char Buffer[4096];
        while (read(Pipe[0], Buffer, sizeof Buffer) > 0) {
        }
      });
      std::this_thread::sleep_for(std::chrono::microseconds(Random.Between(0, RunMicroseconds)));
      kill(Child, SIGHUP);
      const RunResult R = Wait(Child);
      Drain.join();
      if (R.Signal == SIGHUP) ++HungUp;
      EXPECT_TRUE(R.Signal == SIGHUP || R.Status == 0)
          << "status " << R.Status << ", signal " << R.Signal;
    } else {
      // The reader takes a few bytes of the messages, then goes away.
      char Buffer[512];
      size_t Wanted = static_cast<size_t>(Random.Between(0, 300)), Got = 0;
      while (Got < Wanted) {
        const ssize_t N = read(Pipe[0], Buffer, Wanted - Got);
        if (N <= 0) break;
        Got += static_cast<size_t>(N);
      }
      close(Pipe[0]);
      const RunResult R = Wait(Child);
      // Messages that could not be written are lost; the run goes on as it would have.
      EXPECT_EQ(R.Signal, 0) << "after " << Got << " bytes";
      EXPECT_EQ(R.Status, 0) << "after " << Got << " bytes";
    }
    if (HangUp) close(Pipe[0]);
    const GameFiles After = Read(S);
    EXPECT_TRUE(After == Before || After == Patched) << "a game file half patched";
    EXPECT_EQ(IsCheckSum(S.Work / "GP2/F1GSTATE.SAV"), 1);
    EXPECT_EQ(ListDir(S.Work.Path), Clean) << "a temporary file stayed behind";
  }
  // The moments were spread: some runs were cut short, some had ended first.
  EXPECT_GT(HungUp, 0);
}
} // namespace
