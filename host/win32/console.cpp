// console.cpp - the text console on Windows
#include "host/console.h"

#include <cstdio>
#include <windows.h>

void HostClearScreen() {
  const HANDLE Err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD Mode = 0;
  // Only a console is cleared; a captured log keeps every message.
  if (Err == INVALID_HANDLE_VALUE || !GetConsoleMode(Err, &Mode)) return;
  CONSOLE_SCREEN_BUFFER_INFO Info;
  if (!GetConsoleScreenBufferInfo(Err, &Info)) return;
  // The window, the part of the buffer on screen: the lines scrolled above it stay, as they do
  // in a terminal.
  const SHORT Top = Info.srWindow.Top;
  const DWORD Rows = static_cast<DWORD>(Info.srWindow.Bottom - Top + 1);
  const DWORD Cells = static_cast<DWORD>(Info.dwSize.X) * Rows;
  const COORD Home = {0, Top};
  DWORD Done = 0;
  FillConsoleOutputCharacterW(Err, L' ', Cells, Home, &Done);
  FillConsoleOutputAttribute(Err, Info.wAttributes, Cells, Home, &Done);
  SetConsoleCursorPosition(Err, {Info.srWindow.Left, Top});
}

int HostStartedAlone() {
  // A console without a window is one a program made for its child (CREATE_NO_WINDOW): no one
  // reads it, and a key never comes.
  if (!GetConsoleWindow()) return 0;
  // Started from a console, the console's own shell is on the list too.
  DWORD Processes[2];
  return GetConsoleProcessList(Processes, 2) == 1;
}

void HostWaitForKey(const char *Prompt) {
  const HANDLE In = GetStdHandle(STD_INPUT_HANDLE);
  DWORD Mode = 0;
  if (In == INVALID_HANDLE_VALUE || !GetConsoleMode(In, &Mode)) return;
  std::fputs(Prompt, stderr);
  // Keys pressed while the program ran do not count.
  FlushConsoleInputBuffer(In);
  INPUT_RECORD Record;
  DWORD Read = 0;
  while (ReadConsoleInputW(In, &Record, 1, &Read) && Read == 1)
    if (Record.EventType == KEY_EVENT && Record.Event.KeyEvent.bKeyDown) return;
}
