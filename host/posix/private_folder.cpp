// private_folder.cpp - a folder of the process's own under the temporary directory, on a POSIX
// host
#include "host/private_folder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// An empty or relative TMPDIR is passed over for /tmp, as a relative one would depend on the
// working directory.
std::string TemporaryDirectory() {
  const char *Folder = std::getenv("TMPDIR");
  return Folder && Folder[0] == '/' ? Folder : "/tmp";
}

// Callers get a kind to decide by and a text to show; an errno not listed here becomes Io.
HostError Failed(const std::string &Path, int Error) {
  const HostErrorKind Kind = Error == ENOENT                     ? HostErrorKind::NotFound
                             : Error == ELOOP                    ? HostErrorKind::Link
                             : Error == ENOTDIR                  ? HostErrorKind::NotRegular
                             : Error == EEXIST                   ? HostErrorKind::Exists
                             : Error == EACCES || Error == EPERM ? HostErrorKind::Refused
                                                                 : HostErrorKind::Io;
  return HostFail(Kind, Path + ": " + std::strerror(Error));
}

// The folder under Parent named Name, this user's and no link, with what is in it.
HostError RemoveAt(int Parent, const std::string &Name, const std::string &Shown) {
  const int Fd = openat(Parent, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) {
    // Saved before fstatat can change it. With O_DIRECTORY a link may be reported as ENOTDIR, so
    // the name is looked at again to tell a link from a plain file.
    const int Error = errno;
    struct stat Link;
    if (fstatat(Parent, Name.c_str(), &Link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(Link.st_mode))
      return HostFail(HostErrorKind::Link, Shown + " is a symbolic link");
    return Failed(Shown, Error);
  }
  struct DirCloser {
    void operator()(DIR *D) const { closedir(D); }
  };
  // On success Dir takes over Fd and closes it; only when fdopendir fails is it still closed by
  // hand.
  std::unique_ptr<DIR, DirCloser> Dir(fdopendir(Fd));
  if (!Dir) {
    const int Error = errno;
    close(Fd);
    return Failed(Shown, Error);
  }
  struct stat St;
  // The owner is checked on the open folder before anything in it is removed.
  if (fstat(Fd, &St) != 0 || St.st_uid != getuid()) return Failed(Shown, EPERM);
  // Names are gathered first, so the folder does not change while readdir walks it.
  std::vector<std::string> Names;
  while (const dirent *Entry = readdir(Dir.get()))
    if (std::strcmp(Entry->d_name, ".") && std::strcmp(Entry->d_name, ".."))
      Names.push_back(Entry->d_name);
  // Failures in this loop are not reported here: an entry that stays makes the removal of the
  // folder itself fail below.
  for (const std::string &Entry : Names)
    // A file or a link goes; a folder only when it is empty, which none of ours holds.
    if (unlinkat(Fd, Entry.c_str(), 0) != 0 && errno == EISDIR)
      unlinkat(Fd, Entry.c_str(), AT_REMOVEDIR);
  // Closes Fd, so it must follow the last unlinkat made through it.
  Dir.reset();
  if (unlinkat(Parent, Name.c_str(), AT_REMOVEDIR) != 0) return Failed(Shown, errno);
  return {};
}

// Gives 1 only when the id is surely free. Nine digits at most keep atoi within int, and 0 is
// refused because kill would take it as the whole process group. Signal 0 only probes: EPERM means
// the process runs under another user, so only ESRCH counts.
int NoSuchProcess(const std::string &Id) {
  if (Id.empty() || Id.size() > 9 || Id.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const pid_t Pid = static_cast<pid_t>(std::atoi(Id.c_str()));
  return Pid > 0 && Pid != getpid() && kill(Pid, 0) != 0 && errno == ESRCH;
}
} // namespace

HostError HostMakePrivateFolder(const std::string &Prefix, std::string &Path) {
  const std::string Parent = TemporaryDirectory();
  const std::string Name = Prefix + "-" + std::to_string(getpid());
  Path = Parent + "/" + Name;
  if (mkdir(Path.c_str(), 0700) != 0) {
    if (errno != EEXIST) return Failed(Path, errno);
    // Left by a killed process of the same id: ours to clear.
    if (HostError Error = HostRemovePrivateFolder(Path)) return Error;
    // Tried once more only; if the name is taken again by now, the call fails with Exists.
    if (mkdir(Path.c_str(), 0700) != 0) return Failed(Path, errno);
  }
  // Mode and owner are set and checked through one descriptor, so both concern the same folder.
  const int Fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return Failed(Path, errno);
  struct stat St;
  // The umask may take bits away, never give the group or others any.
  const int Private = fchmod(Fd, 0700) == 0 && fstat(Fd, &St) == 0 && St.st_uid == getuid() &&
                      (St.st_mode & 0777) == 0700;
  // Kept before close, which may change errno.
  const int Error = errno;
  close(Fd);
  if (!Private) return Failed(Path, Error ? Error : EPERM);
  return {};
}

HostError HostRemovePrivateFolder(const std::string &Path) {
  const size_t Cut = Path.find_last_of('/');
  // "/tmp/a-12" is split into "/tmp" and "a-12"; for "/a-12" Cut is 0 and the parent is "/";
  // without a slash it is the working directory.
  const std::string ParentPath = Cut == std::string::npos ? "." : Path.substr(0, Cut ? Cut : 1);
  const int Parent = open(ParentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Parent < 0) return Failed(Path, errno);
  const HostError Error =
      RemoveAt(Parent, Cut == std::string::npos ? Path : Path.substr(Cut + 1), Path);
  close(Parent);
  return Error;
}

void HostRemoveLeftPrivateFolders(const std::string &Prefix) {
  const std::string Parent = TemporaryDirectory();
  const int Fd = open(Parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  std::vector<std::string> Left;
  // closedir closes the descriptor it was given, and Fd is still needed for RemoveAt, so the
  // listing gets a duplicate.
  const int Listed = dup(Fd);
  if (DIR *Dir = Listed >= 0 ? fdopendir(Listed) : nullptr) {
    while (const dirent *Entry = readdir(Dir)) {
      const std::string Name = Entry->d_name;
      // With the prefix "ab", "ab-123" is tested as id 123, while "ab-x-123" leaves "x-123", which
      // is no number and stays.
      if (Name.rfind(Prefix + "-", 0) == 0 && NoSuchProcess(Name.substr(Prefix.size() + 1)))
        Left.push_back(Name);
    }
    closedir(Dir);
  } else if (Listed >= 0) {
    close(Listed);
  }
  // Another user's, or a link, is refused by RemoveAt and stays.
  for (const std::string &Name : Left)
    RemoveAt(Fd, Name, Parent + "/" + Name);
  close(Fd);
}
