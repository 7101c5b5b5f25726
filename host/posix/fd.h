// fd.h - descriptors of the POSIX host, inside the host layer: closed on every path, written and
// read whole
#pragma once

#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

struct HostFd {
  int Value = -1;
  HostFd() = default;
  explicit HostFd(int V) : Value(V) {}
  ~HostFd() {
    if (Value >= 0) close(Value);
  }
  HostFd(HostFd &&Other) noexcept : Value(Other.Value) { Other.Value = -1; }
  HostFd &operator=(HostFd &&Other) noexcept {
    if (this != &Other) {
      if (Value >= 0) close(Value);
      Value = Other.Value;
      Other.Value = -1;
    }
    return *this;
  }
  HostFd(const HostFd &) = delete;
  HostFd &operator=(const HostFd &) = delete;
  // The close's own result: on some file systems a failed write shows only here.
  int Close() {
    const int Result = close(Value);
    Value = -1;
    return Result;
  }
  int Release() {
    const int V = Value;
    Value = -1;
    return V;
  }
};

// All of Bytes at the descriptor's position; 0, or the errno of the write that failed.
int HostFdWriteAll(int To, const uint8_t *Bytes, size_t Count);
// The rest of the regular file From (whose size was told as Size) into Bytes, one byte more read
// than told so that a file that grew meanwhile is read to its end; 0, else an errno value, or -1
// when it holds more than Limit bytes.
int HostFdReadAll(int From, int64_t Size, int64_t Limit, std::vector<uint8_t> &Bytes);
// The content of From after its position into To, by the fastest correct means the file system
// has (a reflink, an in-kernel copy, else a plain copy); 0 or an errno value.
int HostFdCopy(int From, int To);
// The process's umask, read once without changing it.
unsigned HostUmask();
