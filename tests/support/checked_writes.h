// checked_writes.h - test support: failing the K-th checked write or close from now on
#pragma once

#include <cstdint>

// The K-th checked write or close from now on (HostWriteAt, HostPositionedWrite, HostClose)
// fails with EIO; the others go through. 0 turns it off.
void HostFailCheckedWrite(int64_t K);
// How many checked writes and closes this process has made.
int64_t HostCheckedWrites();
