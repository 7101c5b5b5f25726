// opener.cpp - a file shown in the desktop's program for it, through xdg-open; a private folder
#include "host/opener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

namespace {
int UsableFolder(const char *Path) {
  struct stat Info;
  return Path && Path[0] == '/' && stat(Path, &Info) == 0 && S_ISDIR(Info.st_mode);
}
} // namespace

int HostMakePrivateFolder(const std::string &Prefix, std::string &Path, std::string &Why) {
  const char *Runtime = std::getenv("XDG_RUNTIME_DIR");
  const char *Temporary = std::getenv("TMPDIR");
  const char *Base = UsableFolder(Runtime) ? Runtime : UsableFolder(Temporary) ? Temporary : "/tmp";
  std::string Template = std::string(Base) + "/" + Prefix + "-XXXXXX";
  // mkdtemp makes it with mode 0700 whatever the umask.
  if (!mkdtemp(Template.data())) {
    Why = std::string("no private folder could be made in ") + Base + ": " + std::strerror(errno);
    return 0;
  }
  Path = Template;
  return 1;
}
