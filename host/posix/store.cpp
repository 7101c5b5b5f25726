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

// "a" gives ".", "/a" gives "/" and "/b/a" gives "/b".
std::string DirectoryOf(const std::string &Path) {
  const size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

int Fail(std::string &Reason, const char *What, int Error) {
  Reason = HostErrnoReason(What, Error);
  return 0;
}

} // namespace

int HostDirectoryTakesFiles(const std::string &Path) {
  // Adding a name to a folder takes both write and search permission.
  return HostIsDirectory(Path) && access(Path.c_str(), W_OK | X_OK) == 0;
}

int HostSyncFiles(const std::vector<std::string> &Paths, std::string &Reason) {
  // Synced side by side, one journal commit serves many of them.
  std::vector<int> Errors(Paths.size(), 0);
  // One thread for each path. Each writes only its own slot of Errors, and the slots are read only
  // after all joins, so no lock is needed.
  std::vector<std::thread> Syncs;
  for (size_t i = 0; i < Paths.size(); ++i)
    Syncs.emplace_back([&, i] {
      const Fd File(open(Paths[i].c_str(), O_RDONLY | O_CLOEXEC));
      if (File.Value < 0 || fsync(File.Value) != 0) Errors[i] = errno;
    });
  for (std::thread &Sync : Syncs)
    Sync.join();
  // The first error in the order of Paths is reported, not the first in time; an empty list
  // succeeds.
  for (const int Error : Errors)
    if (Error) return Fail(Reason, "cannot write", Error);
  return 1;
}

int HostRename(const std::string &From, const std::string &To, std::string &Reason) {
  // An existing file at To is replaced in one step; a move to another file system fails.
  if (rename(From.c_str(), To.c_str()) != 0) return Fail(Reason, "cannot rename", errno);
  return 1;
}

void HostRemoveTree(const std::string &Path) {
  struct stat St;
  // lstat keeps a link to a folder from being entered: the link itself is unlinked below.
  if (lstat(Path.c_str(), &St) != 0) return;
  if (S_ISDIR(St.st_mode)) {
    // A folder that cannot be listed is left, as one that cannot be removed.
    std::vector<std::string> Names;
    HostListDirectory(Path, &Names);
    for (const std::string &Name : Names)
      HostRemoveTree(Path + "/" + Name);
    // Fails silently when an entry could not be removed, so the tree may stay in part.
    rmdir(Path.c_str());
    return;
  }
  unlink(Path.c_str());
}

// Makes new and renamed entries of the folder last through a crash, as far as the system allows:
// failures are not reported.
void HostSyncDirectory(const std::string &Path) {
  const int Dir = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0) return;
  [[maybe_unused]] const int Ignored = fsync(Dir);
  close(Dir);
}

std::string HostProgramDirectory() {
  char Path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from Length. Without a readable
  // /proc the result is empty.
  const ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path - 1);
  if (Length <= 0) return "";
  return DirectoryOf(std::string(Path, static_cast<size_t>(Length)));
}
