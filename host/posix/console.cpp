// console.cpp - the text console of a POSIX host: a terminal that takes ANSI sequences
#include "host/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void HostClearScreen() {
  // A dumb terminal (an editor's shell buffer, a serial line) shows the sequence as text.
  const char *Term = std::getenv("TERM");
  if (!Term || !*Term || !std::strcmp(Term, "dumb")) return;
  if (isatty(fileno(stderr))) std::fputs("\x1b[2J\x1b[H", stderr);
}

int HostStartedAlone() {
  return 0;
}

void HostWaitForKey(const char *) {}
