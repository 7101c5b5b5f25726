// stream_reporter.cpp - the run's messages on the standard streams
#include "report/stream_reporter.h"

#include <cstdio>

#include "host/console.h"
#include "report/services.h"

void StreamReporter::Say(const std::string &Text) {
  std::fputs(Text.c_str(), stderr);
}

void StreamReporter::Print(const std::string &Text) {
  std::fputs(Text.c_str(), stdout);
}

void StreamReporter::Banner() {
  HostClearScreen();
  // One write to the unbuffered standard error: it follows every converter run.
  std::fputs(BannerLines().c_str(), stderr);
}

void StreamReporter::Usage() {
  PrintUsage(stderr);
}
