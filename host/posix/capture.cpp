// capture.cpp - running a program with its output read back through a pipe, on a POSIX host
#include "host/capture.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
// Hands each whole line of Text to OnLine and keeps the unfinished rest.
void TakeLines(std::string &Text, const std::function<void(const std::string &)> &OnLine) {
  size_t Start = 0;
  for (size_t End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1)
    OnLine(Text.substr(Start, End - Start));
  Text.erase(0, Start);
}
} // namespace

int HostRunCapturing(const std::string &Program, const std::vector<std::string> &Args,
                     const std::function<void(const std::string &Line)> &OnLine) {
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0) return -1;
  std::vector<char *> Argv;
  for (const std::string &Arg : Args)
    Argv.push_back(const_cast<char *>(Arg.c_str()));
  Argv.push_back(nullptr);

  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attributes;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 2);
  posix_spawnattr_init(&Attributes);
  // A group of its own: a Ctrl-C on the terminal ends this program's wait, not the child's
  // work, which this program lets finish. Every signal is taken as by default, none held.
  sigset_t None, Defaults;
  sigemptyset(&None);
  sigemptyset(&Defaults);
  for (int Signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE})
    sigaddset(&Defaults, Signal);
  posix_spawnattr_setsigmask(&Attributes, &None);
  posix_spawnattr_setsigdefault(&Attributes, &Defaults);
  posix_spawnattr_setpgroup(&Attributes, 0);
  posix_spawnattr_setflags(&Attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t Child = 0;
  const int Started =
      posix_spawn(&Child, Program.c_str(), &Actions, &Attributes, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  posix_spawnattr_destroy(&Attributes);
  close(Pipe[1]);
  if (Started != 0) {
    close(Pipe[0]);
    return -1;
  }
  std::string Pending;
  char Buffer[4096];
  for (;;) {
    const ssize_t Got = read(Pipe[0], Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    Pending.append(Buffer, static_cast<size_t>(Got));
    TakeLines(Pending, OnLine);
  }
  close(Pipe[0]);
  if (!Pending.empty()) OnLine(Pending);
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}
