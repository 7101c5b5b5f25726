// browser.cpp - the default browser on Windows, through the shell
#include "host/browser.h"

#include <windows.h>

#include <shellapi.h>

#include "host/win32/wide.h"

int HostOpenBrowser(const std::string &Url) {
  const std::wstring Wide = HostUtf16(Url);
  const HINSTANCE Result =
      ShellExecuteW(nullptr, L"open", Wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Greater than 32 means success, by the call's old convention.
  return reinterpret_cast<INT_PTR>(Result) > 32;
}
