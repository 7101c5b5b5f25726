// stream_reporter.cpp - the command line's messages on the standard streams
#include "driver/stream_reporter.h"

#include <cerrno>
#include <cstdio>

#include "host/console.h"
#include "host/file.h"
#include "report/services.h"

namespace {
// The reason of the first write to standard output that failed, 0 while none has. A failed
// write drops what the buffer held, so the flush at the end no longer sees it.
int OutputError = 0;
} // namespace

void StreamReporter::Say(const std::string &Text) {
  std::fputs(Text.c_str(), stderr);
}

void StreamReporter::Print(const std::string &Text) {
  PrintOutput(Text);
}

void StreamReporter::Banner() {
  HostClearScreen();
  // One write to the unbuffered standard error: it follows every converter run.
  std::fputs(BannerLines().c_str(), stderr);
}

void StreamReporter::Usage() {
  std::fputs(UsageLines().c_str(), stderr);
}

void PrintOutput(const std::string &Text) {
  errno = 0;
  if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() && !OutputError)
    OutputError = errno ? errno : EIO;
}

namespace {
// An errno value that a failed write gives.
int IsWriteError(int Error) {
  for (const int Write : {ENOSPC, EFBIG, EIO, EPIPE, EBADF})
    if (Error == Write) return 1;
#ifdef EDQUOT
  return Error == EDQUOT;
#else
  return 0;
#endif
}
} // namespace

int FinishOutput(int Status) {
  // A write outside PrintOutput that failed, and a flush of the command's own that met it,
  // leave only errno to tell why.
  const int Before = errno;
  int Error = OutputError;
  errno = 0;
  if (std::fflush(stdout) != 0 && !Error) Error = errno ? errno : EIO;
  if (std::ferror(stdout) && !Error) Error = IsWriteError(Before) ? Before : EIO;
  errno = 0;
  if (std::fclose(stdout) != 0 && !Error) Error = errno ? errno : EIO;
  if (!Error) return Status;
  std::fputs((HostErrnoReason("velmora: cannot write the output", Error) + "\n").c_str(), stderr);
  return 1;
}
