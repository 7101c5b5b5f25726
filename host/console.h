// console.h - the text console: messages on standard error and the screen clear
#pragma once

// Clears the screen and homes the cursor when standard error is a terminal that can be cleared
// (on POSIX one whose TERM is set and is not "dumb"); a captured log keeps every message, so
// nothing is sent then. On Windows the window is cleared, the lines above it kept, as a
// terminal's clear does.
void HostClearScreen();

// 1 when the program is alone on a console of its own with a window, as one started from
// Explorer is (by a double-click, or with a file dropped onto it): the window closes as soon as
// it ends. 0 on a POSIX host, whose programs are started from a terminal or with their output
// kept, and for a program started in a console without a window.
int HostStartedAlone();

// Says Prompt on standard error and waits for a key on the console's input; returns at once
// when the input is not a console.
void HostWaitForKey(const char *Prompt);
