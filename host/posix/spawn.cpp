// spawn.cpp - running the converter on a POSIX host
#include "host/spawn.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/file.h"
#include "host/path.h"
#include "host/posix/interrupts.h"
#include "host/signals.h"

extern char **environ;

namespace {
int WaitFor(pid_t Child) {
  int WaitStatus = 0;
  // An interrupt wakes the wait; it has been passed on to the child, so wait on.
  while (waitpid(Child, &WaitStatus, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(WaitStatus)) return WEXITSTATUS(WaitStatus);
  if (WIFSIGNALED(WaitStatus)) return 128 + WTERMSIG(WaitStatus);
  return -1;
}
} // namespace

int HostCanRun(const std::string &Path, std::string *Why) {
  if (access(Path.c_str(), X_OK) == 0) return 1;
  *Why = errno == EACCES ? "it is not executable" : HostErrnoReason("it cannot be run", errno);
  return 0;
}

int HostSpawnProgram(const std::string &Program, const std::vector<std::string> &Args,
                     std::string *Why) {
  std::string Ignored;
  if (!Why) Why = &Ignored;
  // HostFindProgram's path has a slash, so that nothing is looked up on the search path.
  if (Program.empty()) {
    *Why = "no converter was found";
    return -1;
  }

  std::vector<char *> Argv;
  static char Empty[] = "";
  Argv.push_back(Empty);
  for (const std::string &Arg : Args)
    Argv.push_back(const_cast<char *>(Arg.c_str()));
  Argv.push_back(nullptr);

  // posix_spawn reports a failed exec itself and does not copy the parent's memory map, which
  // matters for a large parent. Handlers fall back to the default across the exec, ignored
  // signals stay ignored; the child gets the signal mask of before the hold below.
  sigset_t ChildMask;
  sigprocmask(SIG_SETMASK, nullptr, &ChildMask);
  posix_spawnattr_t Attributes;
  if (posix_spawnattr_init(&Attributes) != 0) {
    *Why = "the system could not prepare the start";
    return -1;
  }
  posix_spawnattr_setsigmask(&Attributes, &ChildMask);
  posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK);

  // Interrupts wait until the child is known, so that none is lost on its way to it.
  HostHoldInterrupts();
  pid_t Child = 0;
  const int Started = HostInterrupted() ? -1
                                        : posix_spawn(&Child, Program.c_str(), nullptr, &Attributes,
                                                      Argv.data(), environ);
  if (Started == 0) HostForwardInterruptsTo(Child);
  HostReleaseInterrupts();
  posix_spawnattr_destroy(&Attributes);
  if (Started != 0) { // not runnable here
    *Why = Started < 0 ? "an interrupt came first" : HostErrnoReason("it did not start", Started);
    return -1;
  }
  const int Status = WaitFor(Child);
  HostForwardInterruptsTo(0);
  return Status;
}
