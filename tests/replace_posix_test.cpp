// replace_posix_test.cpp - the file replacement against an interrupt (POSIX)
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/replace.h"
#include "support/run.h"

namespace {
// A process that replaces a large file over and over is ended by SIGTERM at some moment: the
// file is always whole, old or new, and no new file stays beside it.
TEST(HostReplaceFile, AnInterruptLeavesNoFileBesideIt) {
  ScratchDir Dir;
  const std::string Target = Dir / "BIG.JAM";
  const std::vector<uint8_t> Old(8 << 20, 0x11), New(8 << 20, 0x22);
  WriteWholeFile(Target, Old);
  for (int Try = 0; Try < 4; ++Try) {
    SCOPED_TRACE(Try);
    const pid_t Child = fork();
    if (Child == 0) {
      std::string Reason;
      for (int i = 0;; ++i)
        HostReplaceFile(Target, i % 2 ? Old : New, Reason);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 25 * Try));
    kill(Child, SIGTERM);
    int Status = 0;
    waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGTERM);
    EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{"BIG.JAM"});
    const std::vector<uint8_t> Now = ReadWholeFile(Target);
    EXPECT_TRUE(Now == Old || Now == New);
  }
}
} // namespace
