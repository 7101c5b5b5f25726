// guard.cpp - the guarded store on a POSIX host: lstat, O_NOFOLLOW, flock
#include "host/guard.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "host/file.h"
#include "host/posix/fd.h"

namespace {
using Fd = HostFd;

// Always gives 0, so a caller can fill Reason and fail in one return; callers with another result
// type drop the value.
int Fail(std::string &Reason, const char *What, int Error) {
  Reason = HostErrnoReason(What, Error);
  return 0;
}

// The file itself, never through a link at its last part, and never waiting on a FIFO.
int OpenRegular(const std::string &Path) {
  // O_NOFOLLOW makes a link at the last part fail with ELOOP, which Checked reports in words of
  // its own.
  return open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// 1 when the open file is a regular one within Limit bytes, its status in St.
int Checked(int File, int64_t Limit, struct stat &St, std::string &Reason) {
  // Reads the errno that OpenRegular left, so nothing that may change errno can go between the
  // two.
  if (File < 0)
    return Fail(Reason, errno == ELOOP ? "it is a symbolic link" : "cannot open", errno);
  // Asks the open descriptor, not the path, so the file checked is the one read even if the name
  // is replaced meanwhile.
  if (fstat(File, &St) != 0) return Fail(Reason, "cannot read", errno);
  if (!S_ISREG(St.st_mode)) {
    Reason = "it is not a regular file";
    return 0;
  }
  // A file of exactly Limit bytes still passes.
  if (St.st_size > Limit) {
    Reason = "it is larger than " + std::to_string(Limit) + " bytes";
    return 0;
  }
  return 1;
}
} // namespace

HostEntry HostEntryKind(const std::string &Path) {
  struct stat St;
  // Any lstat failure counts as Missing, not just an absent name. A link is reported as Link
  // wherever it leads.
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
  // Limit is passed again because the file may have grown since Checked. A result below zero is
  // taken as too large, one above zero as an errno.
  const int Error = HostFdReadAll(File.Value, static_cast<int64_t>(St.st_size), Limit, Bytes);
  if (Error < 0) Reason = "it is larger than " + std::to_string(Limit) + " bytes";
  if (Error > 0) Fail(Reason, "cannot read", Error);
  return Error == 0;
}

HostFileView::~HostFileView() {
  if (Mapping) munmap(Mapping, Size);
}

int HostViewRegularFile(const std::string &Path, int64_t Limit, HostFileView &View,
                        std::string &Reason) {
  const Fd File(OpenRegular(Path));
  struct stat St;
  if (!Checked(File.Value, Limit, St, Reason)) return 0;
  // Unmapped only once the new file has passed Checked, so a refused file leaves the old view
  // whole. It has to come before Size changes, as munmap needs the old length.
  if (View.Mapping) munmap(View.Mapping, View.Size);
  View.Mapping = nullptr;
  View.Held.clear();
  View.Size = static_cast<size_t>(St.st_size);
  View.Data = View.Held.data();
  // mmap refuses a length of zero, so an empty file succeeds here without a mapping.
  if (View.Size == 0) return 1;
  // The mapping stays valid after File closes its descriptor on return; the view's destructor ends
  // it.
  void *Mapped = mmap(nullptr, View.Size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, File.Value, 0);
  if (Mapped == MAP_FAILED) return Fail(Reason, "cannot read", errno);
  View.Mapping = Mapped;
  View.Data = static_cast<const uint8_t *>(Mapped);
  return 1;
}

int64_t HostFreeBytes(const std::string &Path) {
  struct statvfs Vfs;
  if (statvfs(Path.c_str(), &Vfs) != 0) return -1;
  // Blocks open to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
  // 4096000.
  return static_cast<int64_t>(Vfs.f_bavail) * static_cast<int64_t>(Vfs.f_frsize);
}

int64_t HostFileSizeLimit() {
  struct rlimit Limit;
  // -1 stands both for no limit and for one that could not be read.
  if (getrlimit(RLIMIT_FSIZE, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return -1;
  return static_cast<int64_t>(Limit.rlim_cur);
}

HostLock::~HostLock() {
  // Closing the last descriptor of the open file drops its flock, so no separate unlock is needed.
  if (Handle >= 0) close(static_cast<int>(Handle));
}

HostLock &HostLock::operator=(HostLock &&Other) noexcept {
  if (this != &Other) {
    if (Handle >= 0) close(static_cast<int>(Handle));
    Handle = Other.Handle;
    // Other gives up the descriptor, or its destructor would close it and drop the lock just
    // handed over.
    Other.Handle = -1;
  }
  return *this;
}

namespace {
// Holds an flock of the open File, polled rather than blocking: the wait has an end, and an
// interrupt is not lost in it.
HostLockResult HoldLock(int File, int WaitMilliseconds, HostLockKind Kind, HostLock &Lock,
                        std::string &Reason) {
  // Held owns File from here on, so the Failed and Busy returns close it too.
  HostLock Held;
  Held.Handle = File;
  const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMilliseconds);
  for (;;) {
    if (flock(File, (Kind == HostLockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      Fail(Reason, "cannot lock", errno);
      return HostLockResult::Failed;
    }
    // Tested after a try, so a wait of 0 still tries once. With 50 the tries come at about 0, 20,
    // 40 and 60 milliseconds, and the last one gives Busy.
    if (std::chrono::steady_clock::now() >= Until) return HostLockResult::Busy;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Lock changes only on success; a lock it held before is released here, after the new one is
  // taken.
  Lock = std::move(Held);
  return HostLockResult::Taken;
}
} // namespace

HostLockResult HostTakeLock(const std::string &Path, int WaitMilliseconds, HostLock &Lock,
                            std::string &Reason, HostLockKind Kind) {
  // A shared lock needs only read access and never creates the file, so a missing one gives
  // Failed. An exclusive lock creates it, with 0666 less the umask.
  const int File = Kind == HostLockKind::Shared
                       ? open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
                       : open(Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (File < 0) {
    Fail(Reason, errno == ELOOP ? "it is a symbolic link" : "cannot open", errno);
    return HostLockResult::Failed;
  }
  return HoldLock(File, WaitMilliseconds, Kind, Lock, Reason);
}

// The flock is on the folder's own descriptor, so no lock file is made and the second parameter
// goes unused.
HostLockResult HostTakeFolderLock(const std::string &Folder, const std::string &,
                                  int WaitMilliseconds, HostLock &Lock, std::string &Reason,
                                  HostLockKind Kind) {
  const int File = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (File < 0) {
    Fail(Reason, "cannot open", errno);
    return HostLockResult::Failed;
  }
  return HoldLock(File, WaitMilliseconds, Kind, Lock, Reason);
}
