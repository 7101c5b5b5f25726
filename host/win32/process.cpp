// process.cpp - a Windows program's start: the standard handles
#include "host/process.h"

#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>
#include <windows.h>

void HostStartProcess() {
  constexpr DWORD Which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int Fd = 0; Fd <= 2; ++Fd) {
    const HANDLE Handle = GetStdHandle(Which[Fd]);
    if (_get_osfhandle(Fd) != -1 && Handle && Handle != INVALID_HANDLE_VALUE) continue;
    // The runtime hands out the lowest free descriptor, so a closed 2 would go to the next file
    // opened; the null device holds it instead, for the runtime and for a started converter.
    const int Null = _open("NUL", Fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (Null < 0) continue;
    if (Null != Fd) {
      _dup2(Null, Fd);
      _close(Null);
    }
    SetStdHandle(Which[Fd], reinterpret_cast<HANDLE>(_get_osfhandle(Fd)));
  }
  // stdin, stdout and stderr were set up on the descriptors the process started with.
  for (std::FILE *Stream : {stdin, stdout, stderr})
    if (_fileno(Stream) < 0) std::freopen("NUL", Stream == stdin ? "r" : "w", Stream);
}
