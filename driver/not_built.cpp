// not_built.cpp - commands whose rows are in the table and whose code is still to come
#include <cstdio>

#include "driver/longopts.h"

static int NotBuiltYet(const char *Name) {
  std::fprintf(stderr, "velmora: %s is not built yet\n", Name);
  return 1;
}

int CommandRestore(int, char **) {
  return NotBuiltYet("--restore");
}
int CommandRestoreOriginal(int, char **) {
  return NotBuiltYet("--restore-original");
}
