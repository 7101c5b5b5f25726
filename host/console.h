// console.h - the text console: messages on standard error and the screen clear
#pragma once

// Clears the screen and homes the cursor when standard error is a terminal; a captured log
// keeps every message, so nothing is sent then.
void HostClearScreen();
