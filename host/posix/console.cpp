// console.cpp - the text console of a POSIX host: a terminal that takes ANSI sequences
#include "host/console.h"

#include <cstdio>
#include <unistd.h>

void HostClearScreen() {
  if (isatty(fileno(stderr))) std::fputs("\x1b[2J\x1b[H", stderr);
}

int HostStartedAlone() {
  return 0;
}
