// browser.cpp - the default browser on Windows, through the shell and a private page
#include "host/browser.h"

#include <windows.h>

#include <shellapi.h>

#include "host/random.h"
#include "host/win32/wide.h"

namespace {
// A new file in the user's temporary folder (its own, which other users may not read) holding
// Text; "" when none could be made.
std::wstring WritePrivate(const std::string &Text) {
  wchar_t Folder[MAX_PATH + 1];
  const DWORD Length = GetTempPathW(MAX_PATH + 1, Folder);
  unsigned char Random[8];
  if (Length == 0 || Length > MAX_PATH || !HostRandomBytes(Random, sizeof Random)) return L"";
  std::wstring Name =
      std::wstring(Folder) + L"velmora-studio-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (const unsigned char Byte : Random) {
    Name += L"0123456789abcdef"[Byte >> 4];
    Name += L"0123456789abcdef"[Byte & 15];
  }
  Name += L".html";
  const HANDLE File = CreateFileW(Name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return L"";
  DWORD Wrote = 0;
  const BOOL Written =
      WriteFile(File, Text.data(), static_cast<DWORD>(Text.size()), &Wrote, nullptr);
  if (!CloseHandle(File) || !Written || Wrote != Text.size()) {
    DeleteFileW(Name.c_str());
    return L"";
  }
  return Name;
}
} // namespace

HostBrowserPage::~HostBrowserPage() {
  if (!Path.empty()) DeleteFileW(HostUtf16(Path).c_str());
}

int HostOpenBrowser(const std::string &Url, HostBrowserPage &Page) {
  const std::wstring File = WritePrivate(HostForwardingPage(Url));
  if (File.empty()) return 0;
  Page.Path = HostUtf8(File);
  const HINSTANCE Result =
      ShellExecuteW(nullptr, L"open", File.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Greater than 32 means success, by the call's old convention.
  return reinterpret_cast<INT_PTR>(Result) > 32;
}
