// replace_posix_test.cpp - the file replacement against an interrupt (POSIX)
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/guard.h"
#include "host/path.h"
#include "host/replace.h"
#include "host/store.h"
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

// The by-name calls go through the one primitive: a link at the name is refused, never written
// through, whichever call meets it, and every new file beside a name has the one scheme's name.
TEST(HostReplaceFile, ALinkAtTheNameIsNeverWrittenThrough) {
  ScratchDir Dir;
  const std::string Outside = Dir / "OUTSIDE", Link = Dir / "LINK", Jam = Dir / "WILLIAMS.JAM";
  WriteWholeFile(Outside, {1, 2, 3});
  WriteWholeFile(Jam, {4});
  std::filesystem::create_symlink("OUTSIDE", Link);
  std::string Reason, Beside;
  EXPECT_EQ(HostReplaceFile(Link, {9}, Reason), 0);
  EXPECT_EQ(Reason, "it is a symbolic link");
  EXPECT_EQ(HostWriteBeside(Link, {9}, Beside, Reason), 0);
  EXPECT_EQ(HostCopyBeside(Jam, Link, Beside, Reason), 0);
  EXPECT_EQ(HostCopyBeside(Link, Jam, Beside, Reason), 0);
  EXPECT_EQ(ReadWholeFile(Outside), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ListDir(Dir.Path), (std::vector<std::string>{"LINK", "OUTSIDE", "WILLIAMS.JAM"}));

  std::vector<std::string> Made;
  ASSERT_EQ(HostWriteBeside(Jam, {5}, Beside, Reason), 1) << Reason;
  Made.push_back(Beside);
  ASSERT_EQ(HostCopyBeside(Outside, Jam, Beside, Reason), 1) << Reason;
  Made.push_back(Beside);
  ASSERT_EQ(HostLinkBeside(Outside, Jam, Beside, Reason), 1) << Reason;
  Made.push_back(Beside);
  for (const std::string &Path : Made) {
    SCOPED_TRACE(Path);
    EXPECT_EQ(Path.rfind(Jam + ".velmora-", 0), 0u);
    EXPECT_TRUE(HostIsBesideName(HostBaseName(Path)));
  }
  EXPECT_EQ(std::set<std::string>(Made.begin(), Made.end()).size(), 3u);
}
} // namespace
