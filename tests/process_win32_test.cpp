// process_win32_test.cpp - a whole run of velmora.exe started without standard handles
#include <gtest/gtest.h>
#include <windows.h>

#include "host/argv.h"
#include "support/run_scene.h"

namespace {
// Runs velmora in the scene with no standard input, output or error at all; its exit code.
DWORD RunWithoutStandardHandles(const RunScene &S, const std::vector<std::string> &Options) {
  std::vector<std::string> Args = {"SET.GP2", "GP2"};
  Args.insert(Args.end(), Options.begin(), Options.end());
  std::string CommandLine = "velmora" + HostWindowsCommandLine(Args);
  STARTUPINFOA Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION Child = {};
  if (!CreateProcessA(VELMORA_BIN, CommandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, S.Work.Path.c_str(), &Startup, &Child))
    return 0xFFFFFFFF;
  CloseHandle(Child.hThread);
  WaitForSingleObject(Child.hProcess, INFINITE);
  DWORD Code = 0xFFFFFFFF;
  GetExitCodeProcess(Child.hProcess, &Code);
  CloseHandle(Child.hProcess);
  return Code;
}

TEST(ProcessStart, MissingStandardHandlesAreNoGameFile) {
  const CarSetRecipe Recipe = MakeCarSetRecipe(41, 160);
  const std::vector<std::string> DataOnly = {"-C", "-H", "-T"};
  RunScene Normal(Recipe, {}), S(Recipe, {});
  // Without its save file the run has a message to give after opening GP2.EXE.
  std::filesystem::remove(S.Work / "GP2/F1GSTATE.SAV");
  std::filesystem::remove(Normal.Work / "GP2/F1GSTATE.SAV");
  ASSERT_EQ(Normal.Run(DataOnly).Status, 0);
  EXPECT_EQ(RunWithoutStandardHandles(S, DataOnly), 0u);
  EXPECT_TRUE(ReadWholeFile(S.Work / "GP2/GP2.EXE") == ReadWholeFile(Normal.Work / "GP2/GP2.EXE"));
}
} // namespace
