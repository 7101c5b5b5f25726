// version.cpp - game version detection
#include "game/version.h"

#include <algorithm>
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

int GameVersionOfBytes(const uint8_t *Exe, size_t Length, std::string *VersionString) {
  for (int Index = 0; Index < VersionCount; ++Index) {
    const GameVersionRow &Row = GameVersions[Index];
    const size_t At = static_cast<size_t>(Row.Offset);
    if (At + 2 > Length || HostUpperCase(static_cast<char>(Exe[At])) != Row.szVersionString[0] ||
        HostUpperCase(static_cast<char>(Exe[At + 1])) != Row.szVersionString[1])
      continue;
    const size_t From = At - Row.BeginOffset;
    const size_t End = std::min(Length, From + Row.VersionLength);
    VersionString->clear();
    for (size_t i = From; i < End && Exe[i] != 0; ++i)
      VersionString->push_back(static_cast<char>(Exe[i]));
    return Index;
  }
  return -1;
}
