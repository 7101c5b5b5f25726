// console_posix_test.cpp - the screen clear on a terminal: only one that can be cleared is
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/texts.h"

namespace {
// What velmora -? writes to standard error when that is a terminal, with TERM as given (unset
// when null).
std::string OnATerminal(const char *Term) {
  const int Master = posix_openpt(O_RDWR | O_NOCTTY);
  if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return "no terminal";
  const std::string Slave = ptsname(Master);
  const pid_t Child = fork();
  if (Child == 0) {
    setsid();
    const int Fd = open(Slave.c_str(), O_RDWR);
    if (Fd < 0) _exit(127);
    dup2(Fd, 2);
    if (Term)
      setenv("TERM", Term, 1);
    else
      unsetenv("TERM");
    execl(VELMORA_BIN, VELMORA_BIN, "-?", static_cast<char *>(nullptr));
    _exit(127);
  }
  std::string Seen;
  char Buffer[4096];
  // Read until the child has gone and its side of the terminal is closed (EIO).
  for (ssize_t Got; (Got = read(Master, Buffer, sizeof Buffer)) > 0 || (Got < 0 && errno == EINTR);)
    if (Got > 0) Seen.append(Buffer, static_cast<size_t>(Got));
  int Status = 0;
  waitpid(Child, &Status, 0);
  close(Master);
  return Seen;
}

// Finding: with TERM=dumb the screen was still cleared with escape sequences, which a dumb
// terminal shows as text.
TEST(HostConsole, OnlyATerminalThatCanBeClearedIsCleared) {
  struct Case {
    const char *Term;
    bool Cleared;
  };
  const Case Cases[] = {
      {"xterm", true}, {"linux", true}, {"dumb", false}, {"", false}, {nullptr, false}};
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Term ? c.Term : "TERM unset");
    const std::string Seen = OnATerminal(c.Term);
    if (Seen == "no terminal") GTEST_SKIP() << "no pseudo-terminal could be opened here";
    EXPECT_EQ(Seen.find("\x1b[2J\x1b[H") == 0, c.Cleared) << Seen;
    EXPECT_EQ(Seen.find('\x1b') == std::string::npos, !c.Cleared);
    // The terminal turns each line feed into CR LF.
    EXPECT_NE(Seen.find("VELMORA v1.60 4/5/97"), std::string::npos);
  }
}
} // namespace
