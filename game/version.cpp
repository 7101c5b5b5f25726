// version.cpp - game version detection
#include "game/version.h"

#include <cstdio>

#include "host/file.h"
#include "host/path.h"
#include "report/services.h"

int GetGameVersion(const std::string &szEXE, Reporter &Report) {
  FilePtr File = HostOpen(HostLocatePath(szEXE), "rb");
  if (!File) {
    ErrorCouldntOpenFile(Report, szEXE);
    return -1;
  }
  for (int Index = 0; Index < VersionCount; ++Index) {
    const GameVersionRow &Row = GameVersions[Index];
    if (!HostSeek(File.get(), Row.Offset)) {
      Report.Say("GP2.EXE is Damaged!\n\n");
      return -1;
    }
    // Only bytes that were read take part: a file too short for this row does not match it.
    char szString[30] = {};
    if (std::fread(szString, 1, 2, File.get()) != 2 || !HostSameName(szString, Row.szVersionString))
      continue;
    const size_t Got =
        HostReadAt(File.get(), Row.Offset - Row.BeginOffset, szString, Row.VersionLength);
    szString[Got] = '\0';
    Report.Say(std::string("Game : ") + szString + "\n\n");
    return Index;
  }
  Report.Say("Unsupported Game Version!\n\n");
  return -1;
}
