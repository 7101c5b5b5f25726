// signals.h - interrupts (Ctrl-C, a request to end, a closed console) taken at safe points
#pragma once

// From here on an interrupt only records itself (and reaches a running converter); the program
// ends at the next safe point, so no game file is left half-written.
void HostCatchInterrupts();
// 1 once an interrupt has arrived.
int HostInterrupted();
// When an interrupt has arrived, ends the process as interrupted and prints nothing: on a POSIX
// host status 130 for SIGINT and the signal itself for the others, on Windows the status of a
// program ended by Ctrl-C. The caller has cleaned up first.
void HostEndIfInterrupted();
