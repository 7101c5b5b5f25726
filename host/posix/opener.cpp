// opener.cpp - a file shown in the desktop's program for it, through xdg-open
#include "host/opener.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int HostOpenWith(const std::string &Path, const std::string &Program) {
  std::string Name = Program.empty() ? std::string("xdg-open") : Program;
  std::string Argument = Path;
  char *Argv[] = {Name.data(), Argument.data(), nullptr};
  // Two forks: the program (and a browser xdg-open may start in its place) belongs to no one
  // here, so it neither lingers as a child nor gets this program's interrupts.
  const pid_t Child = fork();
  if (Child < 0) return 0;
  if (Child == 0) {
    setsid();
    if (fork() == 0) {
      const int Null = open("/dev/null", O_RDWR);
      if (Null >= 0) {
        dup2(Null, 0);
        dup2(Null, 1);
        dup2(Null, 2);
      }
      execvp(Argv[0], Argv);
      _exit(127);
    }
    _exit(0);
  }
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
