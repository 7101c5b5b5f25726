// console.cpp - the text console
#include "host/console.h"

#include <cstdio>
#include <unistd.h>

void HostClearScreen() {
  if (isatty(fileno(stderr))) std::fputs("\x1b[2J\x1b[H", stderr);
}
