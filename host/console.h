// console.h - the text console: messages on standard error and the screen clear
#pragma once

// Clears the screen and homes the cursor when standard error is a terminal; a captured log
// keeps every message, so nothing is sent then.
void HostClearScreen();

// 1 when the program is alone on a console of its own, as one started from Explorer is (by a
// double-click, or with a file dropped onto it): the window closes as soon as it ends. 0 on a
// POSIX host, whose programs are started from a terminal or with their output kept.
int HostStartedAlone();
