// studio_process_posix.cpp - velmora --studio started by fork and exec, its address read back
#include "support/studio_process.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

StudioProcess::~StudioProcess() {
  // Child stays -1 when the pipe or the fork failed, and kill with -1 or 0 would signal many
  // processes instead of one.
  if (Child <= 0) return;
  kill(Child, SIGTERM);
  waitpid(Child, nullptr, 0);
}

void StartStudioProcess(const std::string &Program, const std::string &Folder, int FileLimit,
                        StudioProcess &Process) {
  int Out[2];
  if (pipe(Out) != 0) return;
  const pid_t Child = fork();
  if (Child < 0) return;
  if (Child == 0) {
    dup2(Out[1], 1);
    close(Out[0]);
    close(Out[1]);
    if (FileLimit > 0) {
      const rlimit Limit{static_cast<rlim_t>(FileLimit), static_cast<rlim_t>(FileLimit)};
      setrlimit(RLIMIT_NOFILE, &Limit);
    }
    execl(Program.c_str(), Program.c_str(), "--studio", Folder.c_str(), "--no-browser", nullptr);
    // A plain exit here would run the exit handlers and flush the stdio buffers copied from the
    // parent.
    _exit(127);
  }
  Process.Child = Child;
  // While the parent held this write end, the read below would never see end of file if the
  // program ended without printing a line.
  close(Out[1]);
  // "VELMORA Studio: http://127.0.0.1:<port>/?token=<token>"
  std::string Line;
  char C;
  while (read(Out[0], &C, 1) == 1 && C != '\n')
    Line += C;
  close(Out[0]);
  const size_t Colon = Line.find("127.0.0.1:"), Mark = Line.find("?token=");
  if (Colon == std::string::npos || Mark == std::string::npos) return;
  Process.Port = std::stoi(Line.substr(Colon + 10));
  Process.Token = Line.substr(Mark + 7, 32);
}
