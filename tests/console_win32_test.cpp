// console_win32_test.cpp - the screen clear on a Windows console
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "host/console.h"

namespace {
std::string RowOf(HANDLE Buffer, SHORT Row) {
  char Text[40];
  DWORD Read = 0;
  ReadConsoleOutputCharacterA(Buffer, Text, sizeof Text, {0, Row}, &Read);
  std::string Line(Text, Read);
  return Line.substr(0, Line.find_last_not_of(' ') + 1);
}

// Finding: a clear emptied the whole buffer, the lines scrolled above the window included,
// where a terminal's clear empties what is on screen.
TEST(HostConsole, AClearEmptiesTheWindowAndKeepsTheLinesAboveIt) {
  AllocConsole();
  const HANDLE Buffer =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (Buffer == INVALID_HANDLE_VALUE)
    GTEST_SKIP() << "no console to clear: Wine makes one only on a terminal (*.OnATerminal)";
  // A window of ten rows, 30 to 39, as wide as the buffer.
  CONSOLE_SCREEN_BUFFER_INFO Info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(Buffer, &Info));
  const SMALL_RECT Window = {0, 30, static_cast<SHORT>(Info.dwSize.X - 1), 39};
  if (Info.dwSize.Y < 60 || !SetConsoleWindowInfo(Buffer, TRUE, &Window)) {
    const DWORD Error = GetLastError();
    CloseHandle(Buffer);
    GTEST_SKIP() << "this console does not let its window be moved (error " << Error << ")";
  }
  for (SHORT Row = 0; Row < 60; ++Row) {
    const std::string Line = "line " + std::to_string(Row);
    DWORD Written = 0;
    WriteConsoleOutputCharacterA(Buffer, Line.data(), static_cast<DWORD>(Line.size()), {0, Row},
                                 &Written);
  }
  const HANDLE Err = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, Buffer);
  HostClearScreen();
  SetStdHandle(STD_ERROR_HANDLE, Err);

  ASSERT_TRUE(GetConsoleScreenBufferInfo(Buffer, &Info));
  EXPECT_EQ(Info.dwCursorPosition.X, 0);
  EXPECT_EQ(Info.dwCursorPosition.Y, 30);
  for (SHORT Row : {0, 29})
    EXPECT_EQ(RowOf(Buffer, Row), "line " + std::to_string(Row));
  for (SHORT Row : {30, 35, 39})
    EXPECT_EQ(RowOf(Buffer, Row), "") << Row;
  // Below the window nothing is touched either.
  EXPECT_EQ(RowOf(Buffer, 40), "line 40");
  CloseHandle(Buffer);
}

// A program whose input is not a console (a script's, a pipe) never waits for a key.
TEST(HostConsole, NoWaitForAKeyWithoutAConsoleInput) {
  const HANDLE In = GetStdHandle(STD_INPUT_HANDLE);
  SECURITY_ATTRIBUTES Inherit = {sizeof Inherit, nullptr, TRUE};
  HANDLE Read = nullptr, Write = nullptr;
  ASSERT_TRUE(CreatePipe(&Read, &Write, &Inherit, 0));
  SetStdHandle(STD_INPUT_HANDLE, Read);
  testing::internal::CaptureStderr();
  HostWaitForKey("press a key\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  SetStdHandle(STD_INPUT_HANDLE, In);
  CloseHandle(Read);
  CloseHandle(Write);
}
} // namespace
