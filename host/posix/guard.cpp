// guard.cpp - the guarded store on a POSIX host: lstat, O_NOFOLLOW, flock
#include "host/guard.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "host/file.h"

namespace {
struct Fd {
  int Value;
  explicit Fd(int V) : Value(V) {}
  ~Fd() {
    if (Value >= 0) close(Value);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
};

int Fail(std::string &Reason, const char *What, int Error) {
  Reason = HostErrnoReason(What, Error);
  return 0;
}

int WriteAll(int To, const std::vector<uint8_t> &Bytes) {
  for (size_t Done = 0; Done < Bytes.size();) {
    const ssize_t Put = write(To, Bytes.data() + Done, Bytes.size() - Done);
    if (Put < 0 && errno == EINTR) continue;
    if (Put < 0) return errno;
    if (Put == 0) return EIO;
    Done += static_cast<size_t>(Put);
  }
  return 0;
}
// The file itself, never through a link at its last part, and never waiting on a FIFO.
int OpenRegular(const std::string &Path) {
  return open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// 1 when the open file is a regular one within Limit bytes, its status in St.
int Checked(int File, int64_t Limit, struct stat &St, std::string &Reason) {
  if (File < 0)
    return Fail(Reason, errno == ELOOP ? "it is a symbolic link" : "cannot open", errno);
  if (fstat(File, &St) != 0) return Fail(Reason, "cannot read", errno);
  if (!S_ISREG(St.st_mode)) {
    Reason = "it is not a regular file";
    return 0;
  }
  if (St.st_size > Limit) {
    Reason = "it is larger than " + std::to_string(Limit) + " bytes";
    return 0;
  }
  return 1;
}
} // namespace

HostEntry HostEntryKind(const std::string &Path) {
  struct stat St;
  if (lstat(Path.c_str(), &St) != 0) return HostEntry::Missing;
  if (S_ISLNK(St.st_mode)) return HostEntry::Link;
  if (S_ISREG(St.st_mode)) return HostEntry::File;
  if (S_ISDIR(St.st_mode)) return HostEntry::Directory;
  return HostEntry::Other;
}

int HostReadRegularFile(const std::string &Path, int64_t Limit, std::vector<uint8_t> &Bytes,
                        std::string &Reason) {
  const Fd File(OpenRegular(Path));
  struct stat St;
  if (!Checked(File.Value, Limit, St, Reason)) return 0;
  // One byte more than the size told: a file that grew meanwhile is read to its end.
  Bytes.resize(static_cast<size_t>(St.st_size) + 1);
  size_t Done = 0;
  for (;;) {
    if (Done == Bytes.size()) {
      if (static_cast<int64_t>(Done) > Limit) {
        Reason = "it is larger than " + std::to_string(Limit) + " bytes";
        return 0;
      }
      Bytes.resize(Done * 2);
    }
    const ssize_t Got = read(File.Value, Bytes.data() + Done, Bytes.size() - Done);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return Fail(Reason, "cannot read", errno);
    if (Got == 0) break;
    Done += static_cast<size_t>(Got);
  }
  if (static_cast<int64_t>(Done) > Limit) {
    Reason = "it is larger than " + std::to_string(Limit) + " bytes";
    return 0;
  }
  Bytes.resize(Done);
  return 1;
}

HostFileView::~HostFileView() {
  if (Mapping) munmap(Mapping, Size);
}

int HostViewRegularFile(const std::string &Path, int64_t Limit, HostFileView &View,
                        std::string &Reason) {
  const Fd File(OpenRegular(Path));
  struct stat St;
  if (!Checked(File.Value, Limit, St, Reason)) return 0;
  if (View.Mapping) munmap(View.Mapping, View.Size);
  View.Mapping = nullptr;
  View.Held.clear();
  View.Size = static_cast<size_t>(St.st_size);
  View.Data = View.Held.data();
  if (View.Size == 0) return 1;
  void *Mapped = mmap(nullptr, View.Size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, File.Value, 0);
  if (Mapped == MAP_FAILED) return Fail(Reason, "cannot read", errno);
  View.Mapping = Mapped;
  View.Data = static_cast<const uint8_t *>(Mapped);
  return 1;
}

int HostWriteBeside(const std::string &Target, const std::vector<uint8_t> &Bytes,
                    std::string &Beside, std::string &Reason) {
  static std::atomic<unsigned> Counter{0};
  struct stat Old;
  const int Exists = lstat(Target.c_str(), &Old) == 0 && S_ISREG(Old.st_mode);
  int Made = -1;
  for (int Attempt = 0; Attempt < 100 && Made < 0; ++Attempt) {
    Beside = Target + ".velmora-" + std::to_string(getpid()) + "-" + std::to_string(Counter++);
    Made = open(Beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Made < 0 && errno != EEXIST) break;
  }
  if (Made < 0) return Fail(Reason, "cannot write a new file beside it", errno);
  const Fd To(Made);
  int Error = WriteAll(To.Value, Bytes);
  if (!Error && Exists) {
    // Only root may give the file back to its owner; anyone else already is the owner. The
    // mode comes after, as a change of owner may clear some of its bits.
    [[maybe_unused]] const int Ignored = fchown(To.Value, Old.st_uid, Old.st_gid);
    if (fchmod(To.Value, Old.st_mode & 07777) != 0) Error = errno;
  } else if (!Error) {
    const mode_t Mask = umask(0);
    umask(Mask);
    if (fchmod(To.Value, 0666 & ~Mask) != 0) Error = errno;
  }
  // The disk starts on it now, while the next files are written; HostSyncFiles waits for it.
  if (!Error) sync_file_range(To.Value, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (Error) {
    unlink(Beside.c_str());
    return Fail(Reason, "cannot write", Error);
  }
  return 1;
}

int64_t HostFreeBytes(const std::string &Path) {
  struct statvfs Vfs;
  if (statvfs(Path.c_str(), &Vfs) != 0) return -1;
  return static_cast<int64_t>(Vfs.f_bavail) * static_cast<int64_t>(Vfs.f_frsize);
}

HostLock::~HostLock() {
  if (Handle >= 0) close(static_cast<int>(Handle));
}

HostLock &HostLock::operator=(HostLock &&Other) noexcept {
  if (this != &Other) {
    if (Handle >= 0) close(static_cast<int>(Handle));
    Handle = Other.Handle;
    Other.Handle = -1;
  }
  return *this;
}

HostLockResult HostTakeLock(const std::string &Path, int WaitMilliseconds, HostLock &Lock,
                            std::string &Reason) {
  const int File = open(Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (File < 0) {
    Fail(Reason, errno == ELOOP ? "it is a symbolic link" : "cannot open", errno);
    return HostLockResult::Failed;
  }
  HostLock Held;
  Held.Handle = File;
  const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMilliseconds);
  // Polled rather than a blocking flock: the wait has an end, and an interrupt is not lost in it.
  for (;;) {
    if (flock(File, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      Fail(Reason, "cannot lock", errno);
      return HostLockResult::Failed;
    }
    if (std::chrono::steady_clock::now() >= Until) return HostLockResult::Busy;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Lock = std::move(Held);
  return HostLockResult::Taken;
}
