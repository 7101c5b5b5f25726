// spawn_test.cpp - starting the converter from the working directory: what the result tells
#include <functional>
#include <gtest/gtest.h>

#include "host/spawn.h"
#include "support/convert_scene.h"

namespace {
using Scene = ConvertScene;

TEST(HostSpawn, ResultTellsANonStartFromAFailure) {
  struct Case {
    const char *Name;
    std::function<void(const Scene &)> Arrange;
    std::vector<std::string> Args;
    int Result; // -2: any non-zero other than -1
  };
  using Arrangement = std::function<void(const Scene &)>;
  const auto Exiting = [](const char *Code) -> Arrangement {
    return [Code](const Scene &S) {
      S.Converter();
      SetEnv("FAKE_GP2JAM_EXIT", Code);
    };
  };
  const Arrangement Killed = [](const Scene &S) {
    S.Converter();
    SetEnv("FAKE_GP2JAM_SIGNAL", "9");
  };
  const Arrangement None = [](const Scene &) {};
  const Arrangement NotRunnable = [](const Scene &S) {
    S.Converter();
    MakeNotRunnable(S.Work / "GP2JAM");
  };
  const Arrangement ForeignProgram = [](const Scene &S) {
    WriteWholeFile(S.Work / "GP2JAM", {'M', 'Z', 0x90, 0});
    SetMode(S.Work / "GP2JAM", 0755);
  };
  const std::vector<std::string> Usual = {"-Bx", "-Jy", "-Y"};
  const Case Cases[] = {
      {"exit code 0", Exiting("0"), Usual, 0},
      {"exit code 3", Exiting("3"), Usual, 3},
      // Also the code a shell gives for "not found": the program ran, so it is no -1.
      {"exit code 127", Exiting("127"), Usual, 127},
      {"ended by a signal", Killed, Usual, -2},
      {"none there", None, Usual, -1},
      {"not runnable", NotRunnable, Usual, -1},
      {"not a program of this host", ForeignProgram, Usual, -1},
      // The DOS limit of 126 characters is gone; Windows keeps its own.
      {"127 characters", Exiting("0"), {std::string(126, 'a')}, 0},
      {"Windows' longest", Exiting("0"), {std::string(HostWindowsCommandLineLimit - 2, 'a')}, 0},
      {"past Windows' longest",
       Exiting("0"),
       {std::string(HostWindowsCommandLineLimit - 1, 'a')},
       OnWindows ? -1 : 0},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Scene S;
    c.Arrange(S);
    const int Result = HostSpawnProgram(HostFindProgram("GP2JAM"), c.Args);
    if (c.Result == -2) {
      EXPECT_NE(Result, 0);
      EXPECT_NE(Result, -1);
    } else {
      EXPECT_EQ(Result, c.Result);
    }
  }
}
} // namespace
