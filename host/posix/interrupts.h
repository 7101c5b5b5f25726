// interrupts.h - the POSIX host's own interrupt controls, for starting a child and replacing a file
#pragma once

#include <csignal>
#include <sys/types.h>

// The signals that count as an interrupt, for both programs.
sigset_t HostInterruptSet();

// Holds interrupts back in the parent while the child's pid is recorded.
void HostHoldInterrupts();
void HostReleaseInterrupts();
// The process that interrupts are passed on to; 0 for none.
void HostForwardInterruptsTo(pid_t Child);
