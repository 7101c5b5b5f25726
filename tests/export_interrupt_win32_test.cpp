// export_interrupt_win32_test.cpp - a Ctrl-Break while the converter runs, on Windows
#include <fstream>
#include <gtest/gtest.h>
#include <windows.h>

#include "support/run_scene.h"

namespace {
TEST(ExportInterrupt, ACtrlBreakWhileTheConverterRunsLeavesNothingBehind) {
  RunScene S(MakeCarSetRecipe(74, 160), {{"FAKE_GP2JAM_HANG", "1"}});
  int Delivered = 0;
  const RunResult R = RunProgramAndBreak(VELMORA_BIN, {"SET.GP2", "GP2"}, S.Work.Path,
                                         S.Record / "0.args", Delivered);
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
    GTEST_SKIP() << "Wine cannot send console events here (GenerateConsoleCtrlEvent fails "
                    "without a real console): run this test on Windows; the Linux build tests "
                    "the same interrupt with signals";
  ASSERT_TRUE(Delivered) << "velmora did not end on the Ctrl-Break";
  EXPECT_EQ(static_cast<DWORD>(R.Status), STATUS_CONTROL_C_EXIT);
  // The data patch had finished; after the interrupt nothing more is printed.
  EXPECT_EQ(R.Stderr,
            BannerText + "Game : " + FixtureVersionString(0) + "\n\nData File(s) Patched!\n\n");
  EXPECT_EQ(S.Converted(), std::vector<std::string>{JamArg(0)});
  EXPECT_EQ(ListDir(S.Work.Path), (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2"}));
}
} // namespace
