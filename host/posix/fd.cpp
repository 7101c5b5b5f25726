// fd.cpp - descriptors of the POSIX host read, written and copied whole
#include "host/posix/fd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

int HostFdWriteAll(int To, const uint8_t *Bytes, size_t Count) {
  for (size_t Done = 0; Done < Count;) {
    const ssize_t Put = write(To, Bytes + Done, Count - Done);
    if (Put < 0 && errno == EINTR) continue;
    if (Put < 0) return errno;
    if (Put == 0) return EIO;
    Done += static_cast<size_t>(Put);
  }
  return 0;
}

int HostFdReadAll(int From, int64_t Size, int64_t Limit, std::vector<uint8_t> &Bytes) {
  if (Size > Limit) return -1;
  Bytes.resize(static_cast<size_t>(Size) + 1);
  size_t Done = 0;
  for (;;) {
    if (Done == Bytes.size()) {
      if (static_cast<int64_t>(Done) > Limit) return -1;
      Bytes.resize(Done * 2);
    }
    const ssize_t Got = read(From, Bytes.data() + Done, Bytes.size() - Done);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return errno;
    if (Got == 0) break;
    Done += static_cast<size_t>(Got);
  }
  if (static_cast<int64_t>(Done) > Limit) return -1;
  Bytes.resize(Done);
  return 0;
}

int HostFdCopy(int From, int To) {
  // A reflink shares the blocks and costs nothing; the kernel copies when it cannot.
  if (ioctl(To, FICLONE, From) == 0) return 0;
  for (;;) {
    const ssize_t Copied = copy_file_range(From, nullptr, To, nullptr, 1 << 30, 0);
    if (Copied == 0) return 0;
    if (Copied > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
    break;
  }
  // Between file systems the kernel may refuse: a plain copy from where it stopped.
  std::vector<uint8_t> Buffer(1 << 16);
  for (;;) {
    const ssize_t Got = read(From, Buffer.data(), Buffer.size());
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return errno;
    if (Got == 0) return 0;
    if (const int Error = HostFdWriteAll(To, Buffer.data(), static_cast<size_t>(Got))) return Error;
  }
}

unsigned HostUmask() {
  // The kernel tells it (Linux 4.7 on) without the change that umask() itself makes, which
  // another thread creating a file meanwhile would get.
  static const unsigned Mask = [] {
    if (std::FILE *Status = std::fopen("/proc/self/status", "re")) {
      char Line[256];
      unsigned Found = 01000;
      while (Found == 01000 && std::fgets(Line, sizeof Line, Status))
        if (std::strncmp(Line, "Umask:", 6) == 0) std::sscanf(Line + 6, "%o", &Found);
      std::fclose(Status);
      if (Found < 01000) return Found;
    }
    const mode_t Old = umask(022);
    umask(Old);
    return static_cast<unsigned>(Old);
  }();
  return Mask;
}
