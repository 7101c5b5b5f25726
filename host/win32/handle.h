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
