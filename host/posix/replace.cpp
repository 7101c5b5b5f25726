// replace.cpp - replacing a file on a POSIX host: a new file renamed over the old one
#include "host/replace.h"

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "host/file.h"
#include "host/folder_parts.h"
#include "host/posix/interrupts.h"

int HostIsWritableFile(const std::string &Path) {
  struct stat St;
  return stat(Path.c_str(), &St) == 0 && (St.st_mode & S_IWUSR) != 0 &&
         access(Path.c_str(), W_OK) == 0;
}

namespace {
// Holds interrupts back while it lives: the new file is then either renamed into place or
// removed before an interrupt ends the program, and never stays beside the JAM.
struct InterruptsHeld {
  sigset_t Before;
  InterruptsHeld() {
    const sigset_t Interrupts = HostInterruptSet();
    sigprocmask(SIG_BLOCK, &Interrupts, &Before);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &Before, nullptr); }
  InterruptsHeld(const InterruptsHeld &) = delete;
  InterruptsHeld &operator=(const InterruptsHeld &) = delete;
};
} // namespace

int HostReplaceFile(const std::string &Path, const std::vector<uint8_t> &Bytes,
                    std::string &Reason) {
  const InterruptsHeld Held;
  return HostReplaceByName(Path, Bytes, Reason);
}
