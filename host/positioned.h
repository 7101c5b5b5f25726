// positioned.h - the host's own positioned reads and writes of a stream, inside the host layer
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Count bytes at Offset (not negative) of the stream's file; the count read, or 1 when all were
// written (else 0 with errno). The stream's position afterwards is unspecified.
size_t HostSystemReadAt(std::FILE *File, int64_t Offset, void *Buffer, size_t Count);
int HostSystemWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count);
