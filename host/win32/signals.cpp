// signals.cpp - interrupts on Windows: Ctrl-C, Ctrl-Break and a closed console taken at safe
// points
#include "host/signals.h"

#include "host/win32/interrupts.h"

#include <atomic>
#include <cstdlib>
#include <windows.h>

namespace {
std::atomic<int> Catching{0};
std::atomic<int> Interrupt{0};

// Runs on a thread of its own. A converter running on the same console gets the event itself.
BOOL WINAPI RecordInterrupt(DWORD Event) {
  if (!Catching) return FALSE;
  Interrupt = 1;
  if (Event == CTRL_C_EVENT || Event == CTRL_BREAK_EVENT) return TRUE;
  // A closed console, a logoff or a shutdown ends the process as soon as this returns: wait
  // instead, while the main thread reaches its next safe point and ends the process itself.
  for (;;)
    Sleep(INFINITE);
}
// The program's way to end on a closed console, set once by its front end.
std::function<void()> CloseStop;

BOOL WINAPI StopOnClose(DWORD Event) {
  if (Event == CTRL_C_EVENT || Event == CTRL_BREAK_EVENT) return FALSE;
  CloseStop();
  // The process ends as soon as this returns: the main thread ends it instead, with its status.
  for (;;)
    Sleep(INFINITE);
}
} // namespace

void HostOnConsoleClose(std::function<void()> Stop) {
  if (CloseStop) return;
  CloseStop = std::move(Stop);
  SetConsoleCtrlHandler(StopOnClose, TRUE);
}

void HostCatchInterrupts() {
  if (Catching.exchange(1)) return;
  // A Ctrl-C that the program was started to ignore stays ignored: it reaches no handler.
  SetConsoleCtrlHandler(RecordInterrupt, TRUE);
}

int HostCatchingInterrupts() {
  return Catching != 0;
}

void HostNoteInterrupt() {
  if (Catching) Interrupt = 1;
}

int HostInterrupted() {
  return Interrupt != 0;
}

void HostEndIfInterrupted() {
  if (Interrupt) std::exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}
