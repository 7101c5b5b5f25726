// handle.h - a Windows handle closed on every path
#pragma once

#include <memory>
#include <windows.h>

struct HandleCloser {
  void operator()(HANDLE Handle) const {
    if (Handle && Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
};
using HandlePtr = std::unique_ptr<void, HandleCloser>;
