// signals_posix_test.cpp - interrupts held until the safe point, on a POSIX host
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "host/signals.h"

namespace {
// Runs in a child: catches interrupts, receives Signal, shows it lived on, then ends at the
// safe point.
[[noreturn]] void InterruptedAtASafePoint(int Signal) {
  const rlimit NoCore = {0, 0};
  setrlimit(RLIMIT_CORE, &NoCore);
  HostCatchInterrupts();
  raise(Signal);
  std::fprintf(stderr, "lived on, interrupted %d\n", HostInterrupted());
  HostEndIfInterrupted();
  std::fprintf(stderr, "not ended\n");
  std::_Exit(0);
}

TEST(HostInterruptDeathTest, AnInterruptWaitsForTheSafePoint) {
  EXPECT_EXIT(InterruptedAtASafePoint(SIGINT), testing::ExitedWithCode(130),
              "^lived on, interrupted 1\n$");
  EXPECT_EXIT(InterruptedAtASafePoint(SIGTERM), testing::KilledBySignal(SIGTERM),
              "^lived on, interrupted 1\n$");
  EXPECT_EXIT(InterruptedAtASafePoint(SIGQUIT), testing::KilledBySignal(SIGQUIT),
              "^lived on, interrupted 1\n$");
  EXPECT_EXIT(InterruptedAtASafePoint(SIGHUP), testing::KilledBySignal(SIGHUP),
              "^lived on, interrupted 1\n$");
}
} // namespace
