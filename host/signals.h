// signals.h - interrupts (SIGINT, SIGTERM, SIGQUIT) taken at safe points instead of at once
#pragma once

#include <sys/types.h>

// From here on an interrupt only records itself and is passed on to a running converter; the
// program ends at the next safe point, so no game file is left half-written.
void HostCatchInterrupts();
// 1 once an interrupt has arrived.
int HostInterrupted();
// When an interrupt has arrived, ends the process as interrupted and prints nothing: status 130
// for SIGINT, the signal itself for the others. The caller has cleaned up first.
void HostEndIfInterrupted();

// For starting a child: holds interrupts back in the parent while the child's pid is recorded.
void HostHoldInterrupts();
void HostReleaseInterrupts();
// The process that interrupts are passed on to; 0 for none.
void HostForwardInterruptsTo(pid_t Child);
