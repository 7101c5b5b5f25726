// opener.cpp - a file shown in the desktop's program for it, through the shell
#include "host/opener.h"

#include <windows.h>

#include <shellapi.h>

#include "host/win32/wide.h"

int HostOpenWith(const std::string &Path, const std::string &Program) {
  const std::wstring File = HostUtf16(Path);
  if (Program.empty()) {
    const HINSTANCE Result =
        ShellExecuteW(nullptr, L"open", File.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Greater than 32 means success, by the call's old convention.
    return reinterpret_cast<INT_PTR>(Result) > 32;
  }
  // The path quoted as one argument; a Windows path holds no quote.
  const std::wstring Argument = L"\"" + File + L"\"";
  const std::wstring Runner = HostUtf16(Program);
  const HINSTANCE Result =
      ShellExecuteW(nullptr, L"open", Runner.c_str(), Argument.c_str(), nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(Result) > 32;
}
