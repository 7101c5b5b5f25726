// interrupts.h - the Windows host's own interrupt control, for starting a child
#pragma once

// Records an interrupt that a child has shown: a console event reaches every program on the
// console, but this one's handler runs on a thread of its own and may not have run yet.
// Nothing happens unless interrupts are being caught.
void HostNoteInterrupt();
// 1 once HostCatchInterrupts has run: the program then stops at its own safe points.
int HostCatchingInterrupts();
