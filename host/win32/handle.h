// handle.h - a Windows handle closed on every path
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <windows.h>

struct HandleCloser {
  void operator()(HANDLE Handle) const {
    if (Handle && Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
};
using HandlePtr = std::unique_ptr<void, HandleCloser>;

// Writes all of Bytes at the handle's position, in chunks the system takes; 0 with the system's
// error when one fails.
inline int HostWriteAllTo(HANDLE File, const std::vector<uint8_t> &Bytes) {
  size_t Done = 0;
  while (Done < Bytes.size()) {
    const size_t Left = Bytes.size() - Done;
    const DWORD Chunk = Left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(Left);
    DWORD Written = 0;
    if (!WriteFile(File, Bytes.data() + Done, Chunk, &Written, nullptr) || Written == 0) return 0;
    Done += Written;
  }
  return 1;
}

// The rest of the file File (whose size was told as Size) into Bytes, one byte more read than
// told so that a file that grew meanwhile is read to its end; 0, else the system's error, or
// ERROR_FILE_TOO_LARGE when it holds more than Limit bytes.
inline unsigned long HostReadAllFrom(HANDLE File, int64_t Size, int64_t Limit,
                                     std::vector<uint8_t> &Bytes) {
  if (Size > Limit) return ERROR_FILE_TOO_LARGE;
  Bytes.resize(static_cast<size_t>(Size) + 1);
  size_t Done = 0;
  for (;;) {
    if (Done == Bytes.size()) Bytes.resize(Done * 2);
    const size_t Left = Bytes.size() - Done;
    const DWORD Chunk = Left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(Left);
    DWORD Got = 0;
    if (!ReadFile(File, Bytes.data() + Done, Chunk, &Got, nullptr)) return GetLastError();
    if (Got == 0) break;
    Done += Got;
    if (static_cast<int64_t>(Done) > Limit) return ERROR_FILE_TOO_LARGE;
  }
  Bytes.resize(Done);
  return 0;
}
