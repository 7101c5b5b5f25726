// wide_win32_test.cpp - text at the Windows host's edge: UTF-8 and UTF-16, paths past MAX_PATH
#include <gtest/gtest.h>
#include <windows.h>

#include "host/win32/wide.h"

namespace {
// A UTF-8 text and what the system is to get for it.
struct Case {
  const char *Name;
  std::string Utf8;
  std::wstring Utf16;
};

TEST(HostWide, TextConvertsBothWays) {
  const Case Cases[] = {
      {"ASCII", "GP2.EXE", L"GP2.EXE"},
      {"empty", "", L""},
      {"Polish and Japanese", "Łukasz 作業", L"\u0141ukasz \u4f5c\u696d"},
      {"past the first 65536: a surrogate pair", "\xf0\x9f\x8f\x81", L"\xd83c\xdfc1"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(HostUtf16(c.Utf8), c.Utf16);
    EXPECT_EQ(HostUtf8(c.Utf16), c.Utf8);
  }
  // A byte of an ANSI code page is no UTF-8: it stands out as U+FFFD, never as another letter.
  EXPECT_EQ(HostUtf16("\xa3ukasz"), L"\xfffdukasz");
}

// Wine opens a path of any length with or without the prefix, so a run past MAX_PATH there does
// not show whether the prefix is made; its form is checked here.
TEST(HostWide, APathPastMaxPathGetsTheSystemsLongForm) {
  const std::string Long =
      std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" + std::string(100, 'c');
  const std::wstring WideLong = HostUtf16(Long);
  wchar_t Cwd[4096];
  const DWORD CwdLength = GetCurrentDirectoryW(4096, Cwd);
  ASSERT_GT(CwdLength, 0u);
  std::wstring WorkDir(Cwd, CwdLength);
  if (WorkDir.back() != L'\\') WorkDir += L'\\';
  const Case Cases[] = {
      {"short, relative: as given", "GP2\\GP2.EXE", L"GP2\\GP2.EXE"},
      {"short, outside the ANSI code page", "Łukasz/SET.GP2", L"\u0141ukasz/SET.GP2"},
      {"short device", "NUL", L"NUL"},
      {"long, relative: from the working folder", Long, L"\\\\?\\" + WorkDir + WideLong},
      {"long, with / and .. and a doubled separator: resolved, as the prefix needs",
       "C:/GAMES//" + Long + "/x/../GP2.EXE", L"\\\\?\\C:\\GAMES\\" + WideLong + L"\\GP2.EXE"},
      {"long, on a share", "\\\\server\\share\\" + Long, L"\\\\?\\UNC\\server\\share\\" + WideLong},
      {"long, prefixed already: as given", "\\\\?\\C:\\" + Long + "\\..",
       L"\\\\?\\C:\\" + WideLong + L"\\.."},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(HostSystemPath(c.Utf8), c.Utf16);
  }
  // The full form, which starting a program takes, is full however short.
  EXPECT_EQ(HostFullSystemPath("GP2JAM.EXE"), WorkDir + L"GP2JAM.EXE");
  EXPECT_EQ(HostFullSystemPath("NUL"), L"\\\\.\\NUL");
}
} // namespace
