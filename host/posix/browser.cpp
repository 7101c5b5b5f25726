// browser.cpp - the default browser on a POSIX desktop, through xdg-open
#include "host/browser.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int HostOpenBrowser(const std::string &Url) {
  // Two forks: xdg-open (and a browser it may start in its place) belongs to no one here, so it
  // neither lingers as a child nor gets this program's interrupts.
  char Program[] = "xdg-open";
  std::string Argument = Url;
  char *Argv[] = {Program, Argument.data(), nullptr};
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
      execvp(Program, Argv);
      _exit(127);
    }
    _exit(0);
  }
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0) {
  }
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
