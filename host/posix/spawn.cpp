// spawn.cpp - running the converter on a POSIX host
#include "host/spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include "host/file.h"
#include "host/path.h"
#include "host/posix/interrupts.h"
#include "host/signals.h"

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
// The child started: it shares this program's memory until its exec (as posix_spawn's does),
// so that a large parent costs nothing to copy, and does only what is safe there.
// Under AddressSanitizer the child's calls go through the sanitizer's own bookkeeping, which a
// child sharing the parent's memory corrupts (the parent was seen spinning for good): there the
// child is a copy.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_CHILD_COPIED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_CHILD_COPIED 1
#endif
#endif
__attribute__((noinline)) pid_t StartChild(const char *Program, char *const *Argv,
                                           const sigset_t &ChildMask, int Told) {
  const pid_t Parent = getpid();
#ifdef VELMORA_CHILD_COPIED
  const pid_t Child = fork();
#else
  const pid_t Child = vfork();
#endif
  if (Child != 0) return Child;
#ifdef __linux__
  // The converter ends with velmora, also when velmora is killed outright: it never goes on
  // writing after the lock is gone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (getppid() != Parent) _exit(127);
  // velmora's own handlers go before the interrupts are let through, so that none of them runs
  // in the child before the exec.
  const sigset_t Interrupts = HostInterruptSet();
  for (int Signal = 1; Signal < NSIG; ++Signal) {
    struct sigaction Was;
    if (sigismember(&Interrupts, Signal) == 1 && sigaction(Signal, nullptr, &Was) == 0 &&
        Was.sa_handler != SIG_IGN)
      signal(Signal, SIG_DFL);
  }
  sigprocmask(SIG_SETMASK, &ChildMask, nullptr);
  execv(Program, Argv);
  const int Error = errno;
  [[maybe_unused]] const ssize_t Ignored = write(Told, &Error, sizeof Error);
  _exit(127);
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

  // The child gets the signal mask of before the hold below; handlers fall back to the default
  // across the exec, ignored signals stay ignored.
  sigset_t ChildMask;
  sigprocmask(SIG_SETMASK, nullptr, &ChildMask);
  // A failed exec is told back through a pipe that the exec itself closes.
  int Told[2];
  if (pipe2(Told, O_CLOEXEC) != 0) {
    *Why = "the system could not prepare the start";
    return -1;
  }

  // Interrupts wait until the child is known, so that none is lost on its way to it.
  HostHoldInterrupts();
  pid_t Child =
      HostInterrupted() ? -2 : StartChild(Program.c_str(), Argv.data(), ChildMask, Told[1]);
  const int ForkError = Child == -1 ? errno : 0;
  if (Child > 0) HostForwardInterruptsTo(Child);
  HostReleaseInterrupts();
  close(Told[1]);
  int ExecError = 0;
  if (Child > 0) {
    ssize_t Got;
    while ((Got = read(Told[0], &ExecError, sizeof ExecError)) < 0 && errno == EINTR) {
    }
    if (Got != static_cast<ssize_t>(sizeof ExecError)) ExecError = 0;
  }
  close(Told[0]);
  if (Child < 0 || ExecError) { // not runnable here
    if (ExecError) {
      WaitFor(Child);
      HostForwardInterruptsTo(0);
    }
    *Why = Child == -2 ? "an interrupt came first"
                       : HostErrnoReason("it did not start", ExecError ? ExecError : ForkError);
    return -1;
  }
  const int Status = WaitFor(Child);
  HostForwardInterruptsTo(0);
  return Status;
}
