// version.cpp - game version detection
#include "game/version.h"

#include <cstdio>

#include "host/file.h"
#include "host/path.h"
#include "report/services.h"

int GetGameVersion(const std::string &szEXE, Reporter &Report) {
  GameFile Exe;
  Exe.File = HostOpen(HostLocatePath(szEXE), "rb");
  if (!Exe.File) {
    ErrorCouldntOpenFile(Report, szEXE);
    // The same -1 stands for a file that did not open and for an unknown version; only the message
    // differs.
    return -1;
  }
  return GameVersionOf(Exe, Report);
}

int GameVersionAndString(const GameFile &Exe, std::string *VersionString) {
  // The first matching row wins. The UK and US codes start one byte apart, but in a US file the UK
  // offset holds the S, so that row fails.
  for (int Index = 0; Index < VersionCount; ++Index) {
    const GameVersionRow &Row = GameVersions[Index];
    // Only bytes that were read take part: a file too short for this row does not match it.
    char szString[30] = {};
    if (GameFileRead(Exe, Row.Offset, reinterpret_cast<uint8_t *>(szString), 2) != 2 ||
        !HostSameName(szString, Row.szVersionString))
      continue;
    // Steps back from the code to the start of the string: for IT, 5674339 - 9 = 5674330.
    const size_t Got = GameFileRead(Exe, Row.Offset - Row.BeginOffset,
                                    reinterpret_cast<uint8_t *>(szString), Row.VersionLength);
    // Got is at most 23, so the terminator fits in the 30 bytes, and a short read just shortens
    // the string.
    szString[Got] = '\0';
    *VersionString = szString;
    return Index;
  }
  return -1;
}

int GameVersionOf(const GameFile &Exe, Reporter &Report) {
  std::string Version;
  const int Index = GameVersionAndString(Exe, &Version);
  Report.Say(Index < 0 ? std::string("Unsupported Game Version!\n\n")
                       : "Game : " + Version + "\n\n");
  return Index;
}
