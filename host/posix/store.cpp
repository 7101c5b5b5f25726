// store.cpp - files kept safely on a POSIX host
#include "host/store.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "host/dir.h"
#include "host/file.h"
#include "host/posix/fd.h"

namespace {
using Fd = HostFd;

std::string DirectoryOf(const std::string &Path) {
  const size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// The name beside Path that a new content is written under before it is renamed into place.
std::string BesideName(const std::string &Path) {
  return Path + ".velmora-" + std::to_string(getpid());
}

int Fail(std::string &Reason, const char *What, int Error) {
  Reason = HostErrnoReason(What, Error);
  return 0;
}

int CreateBeside(const std::string &Target, std::string &Temp) {
  Temp = BesideName(Target);
  // One left by a run of the same number that was killed.
  unlink(Temp.c_str());
  return open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}
} // namespace

int HostDirectoryTakesFiles(const std::string &Path) {
  return HostIsDirectory(Path) && access(Path.c_str(), W_OK | X_OK) == 0;
}

int HostCopyBeside(const std::string &Source, const std::string &Target, std::string &Beside,
                   std::string &Reason) {
  const Fd From(open(Source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat St;
  if (From.Value < 0 || fstat(From.Value, &St) != 0) return Fail(Reason, "cannot read", errno);
  if (!S_ISREG(St.st_mode)) return Fail(Reason, "cannot read", EINVAL);
  struct stat Old;
  const int Exists = stat(Target.c_str(), &Old) == 0;
  const mode_t Mode = (Exists ? Old.st_mode : St.st_mode) & 07777;
  Fd To(CreateBeside(Target, Beside));
  if (To.Value < 0) return Fail(Reason, "cannot write a new file beside it", errno);
  int Error = HostFdCopy(From.Value, To.Value);
  // Only root may give the file back to its owner; anyone else already is the owner. The mode
  // comes after, as a change of owner may clear some of its bits.
  if (!Error && Exists) [[maybe_unused]]
    const int Ignored = fchown(To.Value, Old.st_uid, Old.st_gid);
  if (!Error && fchmod(To.Value, Mode) != 0) Error = errno;
  // The disk starts on it now, while the next files are copied; HostSyncFiles waits for it.
  if (!Error) sync_file_range(To.Value, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (To.Close() != 0 && !Error) Error = errno;
  if (Error) {
    unlink(Beside.c_str());
    return Fail(Reason, "cannot write", Error);
  }
  return 1;
}

int HostLinkBeside(const std::string &Existing, const std::string &Target, std::string &Beside,
                   std::string &Reason) {
  Beside = BesideName(Target);
  unlink(Beside.c_str());
  if (link(Existing.c_str(), Beside.c_str()) != 0) return Fail(Reason, "cannot link", errno);
  return 1;
}

int HostSyncFiles(const std::vector<std::string> &Paths, std::string &Reason) {
  // Synced side by side, one journal commit serves many of them.
  std::vector<int> Errors(Paths.size(), 0);
  std::vector<std::thread> Syncs;
  for (size_t i = 0; i < Paths.size(); ++i)
    Syncs.emplace_back([&, i] {
      const Fd File(open(Paths[i].c_str(), O_RDONLY | O_CLOEXEC));
      if (File.Value < 0 || fsync(File.Value) != 0) Errors[i] = errno;
    });
  for (std::thread &Sync : Syncs)
    Sync.join();
  for (const int Error : Errors)
    if (Error) return Fail(Reason, "cannot write", Error);
  return 1;
}

int HostRename(const std::string &From, const std::string &To, std::string &Reason) {
  if (rename(From.c_str(), To.c_str()) != 0) return Fail(Reason, "cannot rename", errno);
  return 1;
}

void HostRemoveTree(const std::string &Path) {
  struct stat St;
  if (lstat(Path.c_str(), &St) != 0) return;
  if (S_ISDIR(St.st_mode)) {
    // A folder that cannot be listed is left, as one that cannot be removed.
    std::vector<std::string> Names;
    HostListDirectory(Path, &Names);
    for (const std::string &Name : Names)
      HostRemoveTree(Path + "/" + Name);
    rmdir(Path.c_str());
    return;
  }
  unlink(Path.c_str());
}

void HostSyncDirectory(const std::string &Path) {
  const int Dir = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0) return;
  [[maybe_unused]] const int Ignored = fsync(Dir);
  close(Dir);
}

std::string HostProgramDirectory() {
  char Path[PATH_MAX];
  const ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path - 1);
  if (Length <= 0) return "";
  return DirectoryOf(std::string(Path, static_cast<size_t>(Length)));
}
