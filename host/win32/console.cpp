// console.cpp - the text console on Windows
#include "host/console.h"

#include <windows.h>

void HostClearScreen() {
  const HANDLE Err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD Mode = 0;
  // Only a console is cleared; a captured log keeps every message.
  if (Err == INVALID_HANDLE_VALUE || !GetConsoleMode(Err, &Mode)) return;
  CONSOLE_SCREEN_BUFFER_INFO Info;
  if (!GetConsoleScreenBufferInfo(Err, &Info)) return;
  const DWORD Cells = static_cast<DWORD>(Info.dwSize.X) * static_cast<DWORD>(Info.dwSize.Y);
  const COORD Home = {0, 0};
  DWORD Done = 0;
  FillConsoleOutputCharacterW(Err, L' ', Cells, Home, &Done);
  FillConsoleOutputAttribute(Err, Info.wAttributes, Cells, Home, &Done);
  SetConsoleCursorPosition(Err, Home);
}

int HostStartedAlone() {
  // Started from a console, the console's own shell is on the list too.
  DWORD Processes[2];
  return GetConsoleProcessList(Processes, 2) == 1;
}
