// run_interrupt_win32_test.cpp - Ctrl-C and Ctrl-Break while the converter runs, on Windows
#include <fstream>
#include <gtest/gtest.h>
#include <windows.h>

#include "support/run_scene.h"

namespace {
// Event reaches velmora and the converter while the converter hangs on the first car.
void InterruptWhileTheConverterRuns(DWORD Event) {
  RunScene S(MakeCarSetRecipe(74, 160), {{"FAKE_GP2JAM_HANG", "1"}});
  int Delivered = 0;
  const RunResult R = RunProgramAndInterrupt(VELMORA_BIN, {"SET.GP2", "GP2"}, S.Work.Path,
                                             S.Record / "0.args", Event, Delivered);
  if (!Delivered) {
    // The hanging converter would outlive the test.
    unsigned long Pid = 0;
    std::ifstream(S.Record / "0.pid") >> Pid;
    if (const HANDLE Converter = OpenProcess(PROCESS_TERMINATE, FALSE, Pid)) {
      TerminateProcess(Converter, 99);
      CloseHandle(Converter);
    }
  }
  if (!Delivered && UnderWine())
    GTEST_SKIP() << "Wine could not send the console event: it sends Ctrl-C only, and only "
                    "when its console is a terminal (the *.OnATerminal tests run this so)";
  ASSERT_TRUE(Delivered) << "velmora did not end on the interrupt";
  EXPECT_EQ(static_cast<DWORD>(R.Status), STATUS_CONTROL_C_EXIT);
  // The data patch had finished; after the interrupt only the line that says so, and the way
  // back.
  EXPECT_EQ(R.Stderr, BannerText + "Game : " + FixtureVersionString(0) +
                          "\n\nData File(s) Patched!\n\n" + InterruptedLine + RestoreHint("GP2"));
  EXPECT_EQ(S.Converted(), std::vector<std::string>{JamArg(0)});
  EXPECT_EQ(ListDir(S.Work.Path), (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2"}));
}

TEST(ExportInterrupt, ACtrlCWhileTheConverterRunsLeavesNothingBehind) {
  InterruptWhileTheConverterRuns(CTRL_C_EVENT);
}

TEST(ExportInterrupt, ACtrlBreakWhileTheConverterRunsLeavesNothingBehind) {
  InterruptWhileTheConverterRuns(CTRL_BREAK_EVENT);
}
} // namespace
