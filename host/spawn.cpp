// spawn.cpp - running a child program from the working directory and waiting for it
#include "host/spawn.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"

extern char **environ;

namespace {
struct DirCloser {
  void operator()(DIR *Dir) const { closedir(Dir); }
};

// The working directory's entry for Name, ignoring case, that is a regular file; "" for none.
std::string FindRegularFile(const std::string &Name) {
  if (HostIsRegularFile(Name)) return Name;
  std::unique_ptr<DIR, DirCloser> Dir(opendir("."));
  if (!Dir) return "";
  while (const dirent *Entry = readdir(Dir.get()))
    if (HostSameName(Entry->d_name, Name) && HostIsRegularFile(Entry->d_name)) return Entry->d_name;
  return "";
}

int WaitFor(pid_t Child) {
  int WaitStatus = 0;
  // An interrupt wakes the wait; it has been passed on to the child, so wait on.
  while (waitpid(Child, &WaitStatus, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(WaitStatus)) return WEXITSTATUS(WaitStatus);
  if (WIFSIGNALED(WaitStatus)) return 128 + WTERMSIG(WaitStatus);
  return -1;
}

void ClosePipe(const int Pipe[2]) {
  if (Pipe[0] >= 0) close(Pipe[0]);
  if (Pipe[1] >= 0) close(Pipe[1]);
}
} // namespace

int HostSpawnFromWorkDir(const std::string &BareName, const std::vector<std::string> &Args) {
  size_t CommandLine = 0;
  for (const std::string &Arg : Args)
    CommandLine += 1 + Arg.size();
  if (CommandLine > HostCommandLineLimit) return -1;

  std::string Found;
  for (const char *Extension : {"", ".COM", ".EXE"})
    if (Found.empty()) Found = FindRegularFile(BareName + Extension);
  if (Found.empty()) return -1;
  // A path with a slash, so that nothing is looked up on the search path.
  const std::string Program = "./" + Found;

  // Everything the child needs is built before the fork.
  std::vector<char *> Argv;
  static char Empty[] = "";
  Argv.push_back(Empty);
  for (const std::string &Arg : Args)
    Argv.push_back(const_cast<char *>(Arg.c_str()));
  Argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int Pipe[2] = {-1, -1};
  if (pipe(Pipe) != 0) return -1;
  if (fcntl(Pipe[0], F_SETFD, FD_CLOEXEC) != 0 || fcntl(Pipe[1], F_SETFD, FD_CLOEXEC) != 0) {
    ClosePipe(Pipe);
    return -1;
  }

  // Interrupts wait until the child is known, so that none is lost on its way to it.
  HostHoldInterrupts();
  if (HostInterrupted()) {
    HostReleaseInterrupts();
    ClosePipe(Pipe);
    return -1;
  }
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    HostResetInterruptsInChild();
    execve(Program.c_str(), Argv.data(), environ);
    const int Error = errno;
    ssize_t Ignored = write(Pipe[1], &Error, sizeof Error);
    (void)Ignored;
    _exit(127);
  }
  if (Child > 0) HostForwardInterruptsTo(Child);
  HostReleaseInterrupts();
  close(Pipe[1]);
  Pipe[1] = -1;
  if (Child < 0) {
    ClosePipe(Pipe);
    return -1;
  }

  int Error = 0;
  ssize_t Got;
  do
    Got = read(Pipe[0], &Error, sizeof Error);
  while (Got < 0 && errno == EINTR);
  ClosePipe(Pipe);
  const int Status = WaitFor(Child);
  HostForwardInterruptsTo(0);
  if (Got > 0) return -1; // the exec failed: not runnable here
  return Status;
}
