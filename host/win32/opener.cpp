// opener.cpp - a file shown in the desktop's program for it, through the shell; a private folder
#include "host/opener.h"

#include <windows.h>

#include <shellapi.h>

#include "host/random.h"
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

int HostMakePrivateFolder(const std::string &Prefix, std::string &Path, std::string &Why) {
  wchar_t Base[MAX_PATH + 1] = {};
  const DWORD Length = GetTempPathW(MAX_PATH + 1, Base);
  if (Length == 0 || Length > MAX_PATH) {
    Why = LastErrorReason("the temporary folder is not known", GetLastError());
    return 0;
  }
  // The user's temporary folder is the user's own; a random name keeps others from guessing it.
  for (int Try = 0; Try < 8; ++Try) {
    unsigned char Random[6] = {};
    if (!HostRandomBytes(Random, sizeof Random)) break;
    std::string Name = Prefix + "-";
    for (const unsigned char Byte : Random) {
      static constexpr char Digits[] = "0123456789abcdef";
      Name += Digits[Byte >> 4];
      Name += Digits[Byte & 15];
    }
    const std::string Full = HostUtf8(Base) + Name;
    if (CreateDirectoryW(HostUtf16(Full).c_str(), nullptr)) {
      Path = Full;
      return 1;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  Why = LastErrorReason("no private folder could be made", GetLastError());
  return 0;
}
