// fs.cpp - files of a POSIX host: opening and what is done by name
#include "host/access_parts.h"
#include "host/file.h"
#include "host/positioned.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

FilePtr HostOpen(const std::string &Path, const char *Mode) {
  if (Mode[0] != 'r') {
    const std::string CloseOnExec = std::string(Mode) + "e";
    return FilePtr(std::fopen(Path.c_str(), CloseOnExec.c_str()));
  }
  // Without O_NONBLOCK a FIFO would wait for a writer here, and some devices for a carrier.
  const int Access = std::strchr(Mode, '+') ? O_RDWR : O_RDONLY;
  const int Fd = open(Path.c_str(), Access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (Fd < 0) return {};
  struct stat St;
  int Error = 0;
  if (fstat(Fd, &St) != 0)
    Error = errno;
  else if (!S_ISREG(St.st_mode))
    Error = S_ISDIR(St.st_mode) ? EISDIR : ENXIO;
  else if (fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK) != 0)
    Error = errno;
  std::FILE *File = Error ? nullptr : fdopen(Fd, Mode);
  if (!File) {
    if (!Error) Error = errno;
    close(Fd);
    errno = Error;
  }
  return FilePtr(File);
}

std::string HostErrnoReason(const char *What, int Error) {
  return std::string(What) + ": " + std::strerror(Error);
}

void HostMakeWritable(const std::string &Path) {
  struct stat St;
  // Only a regular file: a FIFO, a device or a symbolic link (whose target may lie anywhere) in
  // a game file's place is left alone. A file that already has both bits keeps its inode
  // untouched.
  if (lstat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) &&
      (St.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
    chmod(Path.c_str(), (St.st_mode & 07777) | S_IRUSR | S_IWUSR);
}

std::string HostAccessOf(const std::string &Path) {
  struct stat St;
  if (lstat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return "";
  char Text[64];
  std::snprintf(Text, sizeof Text, "%04o:%lld:%lld", static_cast<unsigned>(St.st_mode & 07777),
                static_cast<long long>(St.st_uid), static_cast<long long>(St.st_gid));
  return Text;
}

int HostSetAccess(const std::string &Path, const std::string &Access, std::string &Reason) {
  unsigned Mode = 0;
  long long Owner = -1, Group = -1;
  if (!ParseHostAccess(Access, Mode, Owner, Group, Reason)) return 0;
  const int File = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (File < 0) {
    Reason = HostErrnoReason("cannot open", errno);
    return 0;
  }
  // Owner first: a change of owner clears the set-id bits the mode then gives back.
  if (Owner >= 0 && Group >= 0)
    (void)!fchown(File, static_cast<uid_t>(Owner), static_cast<gid_t>(Group));
  const int Done = fchmod(File, static_cast<mode_t>(Mode)) == 0;
  if (!Done) Reason = HostErrnoReason("cannot set its mode", errno);
  close(File);
  return Done;
}

int HostCouldWrite(const std::string &Path) {
  struct stat St;
  if (lstat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return 0;
  if (access(Path.c_str(), W_OK) == 0) return 1;
  // Only its owner (or root) can give it the write bit; a folder the system will not write
  // into stays refused either way.
  return (St.st_mode & S_IWUSR) == 0 && (St.st_uid == geteuid() || geteuid() == 0) &&
         errno == EACCES;
}

int HostExists(const std::string &Path) {
  return access(Path.c_str(), F_OK) == 0;
}

int HostIsRegularFile(const std::string &Path) {
  struct stat St;
  return stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

void HostDelete(const std::string &Path) {
  unlink(Path.c_str());
}

HostPathKind HostOutputKind(const std::string &Path) {
  struct stat St;
  if (lstat(Path.c_str(), &St) != 0) return HostPathKind::Missing;
  if (S_ISREG(St.st_mode)) return HostPathKind::Regular;
  if (S_ISDIR(St.st_mode)) return HostPathKind::Directory;
  if (S_ISLNK(St.st_mode)) return HostPathKind::Link;
  if (S_ISFIFO(St.st_mode)) return HostPathKind::Fifo;
  if (S_ISCHR(St.st_mode) || S_ISBLK(St.st_mode)) return HostPathKind::Device;
  return HostPathKind::Other; // a socket
}

int HostSameFile(const std::string &A, const std::string &B) {
  struct stat First, Second;
  return stat(A.c_str(), &First) == 0 && stat(B.c_str(), &Second) == 0 &&
         First.st_dev == Second.st_dev && First.st_ino == Second.st_ino;
}

// pread and pwrite on the descriptor: the seek and the transfer in one call, the stream's
// position untouched. Its buffer holds nothing: the stream is unbuffered.
size_t HostSystemReadAt(std::FILE *File, int64_t Offset, void *Buffer, size_t Count) {
  const int Fd = fileno(File);
  size_t Done = 0;
  while (Done < Count) {
    const ssize_t Got = pread(Fd, static_cast<uint8_t *>(Buffer) + Done, Count - Done,
                              static_cast<off_t>(Offset + static_cast<int64_t>(Done)));
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    Done += static_cast<size_t>(Got);
  }
  return Done;
}

int HostSystemWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count) {
  const int Fd = fileno(File);
  size_t Done = 0;
  while (Done < Count) {
    const ssize_t Put = pwrite(Fd, static_cast<const uint8_t *>(Buffer) + Done, Count - Done,
                               static_cast<off_t>(Offset + static_cast<int64_t>(Done)));
    if (Put < 0 && errno == EINTR) continue;
    if (Put < 0) return 0;
    if (Put == 0) {
      errno = EIO;
      return 0;
    }
    Done += static_cast<size_t>(Put);
  }
  return 1;
}

FilePtr HostOpenScratch(const std::vector<uint8_t> &Bytes) {
  // An anonymous file in memory: a descriptor of its own, as the positioned writes need, and
  // no name in any file system.
  const int Fd = memfd_create("velmora-scratch", MFD_CLOEXEC);
  if (Fd < 0) return {};
  for (size_t Done = 0; Done < Bytes.size();) {
    const ssize_t Put = write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (Put < 0 && errno == EINTR) continue;
    if (Put <= 0) {
      close(Fd);
      return {};
    }
    Done += static_cast<size_t>(Put);
  }
  FilePtr File(fdopen(Fd, "r+b"));
  if (!File) {
    close(Fd);
    return {};
  }
  // Unbuffered as the game files are, so that stream and positioned calls see the same bytes.
  std::setvbuf(File.get(), nullptr, _IONBF, 0);
  std::rewind(File.get());
  return File;
}
