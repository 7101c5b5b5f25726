// signals.h - interrupts (Ctrl-C, a request to end, a closed console) taken at safe points
#pragma once

#include <functional>

// From here on an interrupt only records itself (and reaches a running converter); the program
// ends at the next safe point, so no game file is left half-written.
void HostCatchInterrupts();
// 1 once an interrupt has arrived.
int HostInterrupted();
// When an interrupt has arrived, ends the process as interrupted and prints nothing: on a POSIX
// host status 130 for SIGINT and the signal itself for the others, on Windows the status of a
// program ended by Ctrl-C. The caller has cleaned up first.
void HostEndIfInterrupted();

// Where the system ends a program when its console closes (Windows: the console's close event,
// a logoff, a shutdown), calls Stop from another thread instead and holds the end back while the
// program ends by itself, for the few seconds the system allows. Elsewhere a closed terminal is
// a SIGHUP, which the program takes as it takes its other interrupts: nothing is done.
void HostOnConsoleClose(std::function<void()> Stop);
