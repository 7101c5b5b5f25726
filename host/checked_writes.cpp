// checked_writes.cpp - the programs' answer to whether a checked write is to fail: never. Alone in
// its file, so that a test program that defines its own is linked without this one.
#include "host/file.h"

int HostCheckedWriteFails() {
  return 0;
}
