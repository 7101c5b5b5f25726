// signals.cpp - interrupts on a POSIX host: SIGINT, SIGTERM, SIGQUIT and SIGHUP taken at safe
// points
#include "host/signals.h"

#include "host/posix/interrupts.h"

#include <csignal>
#include <cstdlib>

namespace {
// Ctrl-C, a request to end, Ctrl-\ and the terminal closing.
constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

volatile std::sig_atomic_t InterruptSignal = 0;
volatile std::sig_atomic_t ConverterPid = 0;

extern "C" void RecordInterrupt(int Signal) {
  if (!InterruptSignal) InterruptSignal = Signal;
  // A converter started from a shell gets a terminal's Ctrl-C itself, but not a kill aimed at
  // this process alone.
  if (ConverterPid > 0) kill(static_cast<pid_t>(ConverterPid), Signal);
}

} // namespace

sigset_t HostInterruptSet() {
  sigset_t Set;
  sigemptyset(&Set);
  for (int Signal : InterruptSignals)
    sigaddset(&Set, Signal);
  return Set;
}

void HostOnConsoleClose(std::function<void()>) {}

void HostCatchInterrupts() {
  struct sigaction Action = {};
  Action.sa_handler = RecordInterrupt;
  Action.sa_mask = HostInterruptSet();
  // No SA_RESTART: the wait for the converter wakes up and goes on waiting.
  Action.sa_flags = 0;
  // Signals that were ignored when the program started (a background job) stay ignored.
  for (int Signal : InterruptSignals) {
    struct sigaction Old = {};
    if (sigaction(Signal, nullptr, &Old) != 0 || Old.sa_handler == SIG_IGN) continue;
    sigaction(Signal, &Action, nullptr);
  }
}

int HostInterrupted() {
  return InterruptSignal != 0;
}

void HostEndIfInterrupted() {
  const int Signal = InterruptSignal;
  if (!Signal) return;
  if (Signal == SIGINT) std::exit(130);
  struct sigaction Default = {};
  Default.sa_handler = SIG_DFL;
  sigaction(Signal, &Default, nullptr);
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, Signal);
  sigprocmask(SIG_UNBLOCK, &Set, nullptr);
  raise(Signal);
  std::exit(128 + Signal); // only if the signal did not end the process
}

void HostHoldInterrupts() {
  const sigset_t Set = HostInterruptSet();
  sigprocmask(SIG_BLOCK, &Set, nullptr);
}

void HostReleaseInterrupts() {
  const sigset_t Set = HostInterruptSet();
  sigprocmask(SIG_UNBLOCK, &Set, nullptr);
}

void HostForwardInterruptsTo(pid_t Child) {
  ConverterPid = Child;
}
