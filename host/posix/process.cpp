// process.cpp - a POSIX program's start: the standard descriptors and two signals
#include "host/process.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

void HostStartProcess() {
  for (int Fd = 0; Fd <= 2; ++Fd) {
    if (fcntl(Fd, F_GETFD) != -1) continue;
    // open gives the lowest free descriptor: this one.
    const int Null = open("/dev/null", Fd == 0 ? O_RDONLY : O_WRONLY);
    if (Null >= 0 && Null != Fd) {
      dup2(Null, Fd);
      close(Null);
    }
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}
