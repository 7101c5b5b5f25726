// interrupts.h - the POSIX host's own interrupt controls, for starting a child
#pragma once

#include <sys/types.h>

// Holds interrupts back in the parent while the child's pid is recorded.
void HostHoldInterrupts();
void HostReleaseInterrupts();
// The process that interrupts are passed on to; 0 for none.
void HostForwardInterruptsTo(pid_t Child);
