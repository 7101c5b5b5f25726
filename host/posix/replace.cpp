// replace.cpp - replacing a file on a POSIX host: a new file renamed over the old one
#include "host/replace.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/file.h"
#include "host/posix/interrupts.h"

int HostIsWritableFile(const std::string &Path) {
  struct stat St;
  return stat(Path.c_str(), &St) == 0 && (St.st_mode & S_IWUSR) != 0 &&
         access(Path.c_str(), W_OK) == 0;
}

static std::string ResolveLinks(const std::string &Path) {
  char Resolved[PATH_MAX];
  return realpath(Path.c_str(), Resolved) ? std::string(Resolved) : Path;
}

static std::string DirectoryOf(const std::string &Path) {
  const size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// Creates a new, empty file beside Target under a name nobody else uses.
static int CreateBeside(const std::string &Target, std::string &TempPath) {
  static unsigned Counter = 0;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    TempPath = Target + ".velmora-" + std::to_string(getpid()) + "-" + std::to_string(Counter++);
    const int Fd = open(TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  errno = EEXIST;
  return -1;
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
  const std::string Target = ResolveLinks(Path);
  struct stat Old;
  const int Exists = stat(Target.c_str(), &Old) == 0;
  if (Exists && !HostIsWritableFile(Target)) {
    Reason = "not writable (it is read-only or its permissions forbid writing)";
    return 0;
  }
  std::string TempPath;
  const int Fd = CreateBeside(Target, TempPath);
  if (Fd < 0) {
    Reason = HostErrnoReason("cannot write a new file beside it", errno);
    return 0;
  }
  FilePtr File(fdopen(Fd, "wb"));
  if (!File) {
    Reason = HostErrnoReason("cannot write", errno);
    close(Fd);
    HostDelete(TempPath);
    return 0;
  }
  int Error = 0;
  if (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), File.get()) != Bytes.size())
    Error = errno;
  if (!Error && std::fflush(File.get()) != 0) Error = errno;
  if (!Error && Exists) {
    // Only root may give the file back to its owner; anyone else already is the owner. The
    // mode comes after, as a change of owner may clear some of its bits.
    [[maybe_unused]] const int Ignored = fchown(fileno(File.get()), Old.st_uid, Old.st_gid);
    if (fchmod(fileno(File.get()), Old.st_mode & 07777) != 0) Error = errno;
  }
  if (!Error && fsync(fileno(File.get())) != 0) Error = errno;
  if (std::fclose(File.release()) != 0 && !Error) Error = errno;
  if (!Error && rename(TempPath.c_str(), Target.c_str()) != 0) Error = errno;
  if (Error) {
    Reason = HostErrnoReason("cannot write", Error);
    HostDelete(TempPath);
    return 0;
  }
  // Make the rename itself durable; the new content is complete whatever happens here.
  const int Dir = open(DirectoryOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir >= 0) {
    [[maybe_unused]] const int Ignored = fsync(Dir);
    close(Dir);
  }
  return 1;
}
