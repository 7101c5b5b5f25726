// random.cpp - the kernel's random source
#include "host/random.h"

#include <cerrno>
#include <sys/random.h>

// Fills the whole buffer or returns 0, when part of it may already be written.
int HostRandomBytes(void *Buffer, size_t Count) {
  auto *At = static_cast<unsigned char *>(Buffer);
  while (Count > 0) {
    // May give fewer bytes than asked, so the loop goes on behind them.
    const ssize_t Got = getrandom(At, Count, 0);
    if (Got < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    At += Got;
    Count -= static_cast<size_t>(Got);
  }
  return 1;
}
