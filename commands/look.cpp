// look.cpp - the car set of the car set commands, their bounded inputs and their outputs
#include "commands/look.h"

#include <algorithm>
#include <cstdio>

#include "carset/text.h"
#include "carset/toml.h"
#include "host/file.h"

namespace {
int Outside(const std::string &Path, const char *Section) {
  std::fprintf(stderr, "%s - Its section %s lies outside the file!\n", Path.c_str(), Section);
  return 0;
}
} // namespace

int ReadLookCarSet(const std::string &Path, TrailerRule Rule, int WithBitmaps, LookCarSet *Set) {
  *Set = LookCarSet{};
  const CarSetReadResult Read = ReadCarSet(Path, Set);
  // Its name in messages as a terminal may show it.
  const std::string Shown = TerminalText(Path);
  if (Read != CarSetReadOk) {
    Set->Path = Shown;
    std::fputs(CarSetReadMessage(*Set, Read).c_str(), stderr);
    return 0;
  }
  if (!Set->TrailerValid) {
    if (Rule == RefuseDamage) {
      std::fprintf(stderr,
                   "%s - File is Damaged: its checksum trailer does not match (--force takes "
                   "it as it is).\n",
                   Shown.c_str());
      return 0;
    }
    std::fprintf(stderr,
                 "Warning: %s - its checksum trailer does not match; the file may be damaged.\n",
                 Shown.c_str());
  }
  if (!Set->DirectoryRead) return Outside(Shown, "directory");

  const uint8_t *Zero = CarSetBytesAt(*Set, LocateDriverZero(Set->Directory));
  const uint8_t *Data = CarSetBytesAt(*Set, LocateDataSections(Set->Directory));
  if (!Zero || !Data) return Outside(Shown, "data area");
  Set->DriverZero = *Zero;
  Set->HasGameSettings = Set->Directory.HasGameSettings;
  std::copy_n(Data, Set->Sections.size(), Set->Sections.begin());
  if (Set->Directory.HasGameSettings) {
    const uint8_t *Block = CarSetBytesAt(*Set, LocateGameSettings(Set->Directory));
    if (!Block) return Outside(Shown, "game settings");
    std::copy_n(Block, Set->Settings.size(), Set->Settings.begin());
  }
  if (WithBitmaps) {
    struct Group {
      int First, Last;
      const char *Name;
    };
    const Group Groups[] = {{0, CarCount - 1, "car bitmaps"},
                            {HelmetIndex, HelmetIndex, "helmet bitmap"},
                            {FirstTyreIndex, BitmapCount - 1, "tyre bitmaps"}};
    for (const Group &G : Groups) {
      if (G.First >= FirstTyreIndex && !Set->Directory.HasTyres) continue;
      for (int Index = G.First; Index <= G.Last; ++Index)
        if (!CarSetBytesAt(*Set, LocateBitmap(Set->Directory, Index)))
          return Outside(Shown, G.Name);
    }
  }
  return 1;
}

std::string CarSetToml(const LookCarSet &Set) {
  return CarSetToml(Set, static_cast<const CarSetValues &>(Set));
}

int ReadCarSetToml(const std::string &Path, const std::string &Text, const LookCarSet *Source,
                   int TyrePictures, CarSetValues *Values, std::vector<std::string> *Errors) {
  return ReadCarSetToml(Path, Text, Source, Source, TyrePictures, Values, Errors);
}

std::string OutputRefusal(const std::string &Path, int Replace,
                          const std::vector<std::string> &Inputs) {
  const HostPathKind Kind = HostOutputKind(Path);
  if (Kind == HostPathKind::Missing) return "";
  if (Kind != HostPathKind::Regular)
    return std::string("It is ") + HostPathKindName(Kind) +
           ", and only a regular file is ever replaced";
  for (const std::string &Input : Inputs)
    if (HostSameFile(Path, Input)) return "It is one of the inputs";
  return Replace ? "" : "Exists (--force replaces it)";
}

int ReadBoundedInput(const std::string &Path, int64_t Most, std::vector<uint8_t> *Bytes,
                     std::vector<std::string> *Faults) {
  const auto Refuse = [&](const std::string &Why) {
    Faults->push_back(TerminalText(Path) + " - " + Why);
    return 0;
  };
  const FilePtr File = HostOpen(Path, "rb");
  const int64_t Length = File ? HostFileLength(File.get()) : -1;
  if (Length < 0) return Refuse("Cannot be read");
  if (Length > Most)
    return Refuse("Too large: " + std::to_string(Length) + " bytes, at most " +
                  std::to_string(Most) + " for this file");
  if (!HostReadAll(File.get(), *Bytes)) return Refuse("Cannot be read");
  return 1;
}
