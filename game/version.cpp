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

int GameVersionOfBytes(const uint8_t *Bytes, int64_t From, size_t Length,
                       std::string *VersionString) {
  // The byte at file offset At, when it is among those given.
  const auto Byte = [&](int64_t At, uint8_t *Value) {
    if (At < From || At >= From + static_cast<int64_t>(Length)) return 0;
    *Value = Bytes[At - From];
    return 1;
  };
  for (int Index = 0; Index < VersionCount; ++Index) {
    const GameVersionRow &Row = GameVersions[Index];
    uint8_t Code[2];
    if (!Byte(Row.Offset, &Code[0]) || !Byte(Row.Offset + 1, &Code[1]) ||
        HostUpperCase(static_cast<char>(Code[0])) != Row.szVersionString[0] ||
        HostUpperCase(static_cast<char>(Code[1])) != Row.szVersionString[1])
      continue;
    VersionString->clear();
    uint8_t C = 0;
    for (int64_t At = Row.Offset - Row.BeginOffset;
         At < Row.Offset - Row.BeginOffset + Row.VersionLength && Byte(At, &C) && C != 0; ++At)
      VersionString->push_back(static_cast<char>(C));
    return Index;
  }
  return -1;
}
