// checked_writes.cpp - test support: the test programs' answer to whether a checked write is to
// fail, in place of the programs' own (it defines the same function, so that one is not linked)
#include "support/checked_writes.h"

#include "host/file.h"

namespace {
int64_t CheckedSoFar = 0;
int64_t FailingOne = 0;
} // namespace

int HostCheckedWriteFails() {
  return ++CheckedSoFar == FailingOne;
}

void HostFailCheckedWrite(int64_t K) {
  FailingOne = K > 0 ? CheckedSoFar + K : 0;
}

int64_t HostCheckedWrites() {
  return CheckedSoFar;
}
