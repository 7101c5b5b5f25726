// look.cpp - the car set of the car set commands, their bounded inputs and their outputs
#include "commands/look.h"

#include <algorithm>
#include <cerrno>

#include "carset/text.h"
#include "carset/toml.h"
#include "host/file.h"
#include "host/folder.h"
#include "host/path.h"

namespace {
// Both ways of reading a car set, from a path or from bytes in memory, end in LookAt, which turns
// the read result into a HostError and copies values out only once their place in the file is
// known to exist. The two TOML functions pass such a set on to their fuller overloads. On the
// output side, OutputRefusal judges a path by what stands there now, and WriteOutput later applies
// the same Replace choice at the moment of writing. Refusals travel as HostError values until one
// of the last helpers says them or stores them in a CommandResult.
HostError Outside(const std::string &Path, const char *Section) {
  return HostFail(HostErrorKind::Damaged,
                  Path + " - Its section " + Section + " lies outside the file!");
}

// There is no default case, so a value not listed ends as Damaged too, like the two that break.
HostErrorKind KindOf(CarSetReadResult Read) {
  switch (Read) {
  case CarSetReadOk:
    return HostErrorKind::None;
  case CarSetNotFound:
    return HostErrorKind::NotFound;
  case CarSetUnreadable:
    return HostErrorKind::Io;
  case CarSetTooLarge:
  case CarSetNotSupported:
    break;
  }
  return HostErrorKind::Damaged;
}

// Set must already be filled by one of the readers. Values are copied into it before the bitmaps
// are checked, so after a refusal it may be partly filled and only the returned error counts.
HostError LookAt(CarSetReadResult Read, TrailerRule Rule, int WithBitmaps, LookCarSet *Set,
                 Reporter &Report) {
  // Its name in messages as a terminal may show it.
  const std::string Shown = TerminalText(Set->Path);
  if (Read != CarSetReadOk) {
    // CarSetReadMessage gets the set and no separate name, so the path inside is swapped first. It
    // stays swapped after this refusal and may no longer open the file.
    Set->Path = Shown;
    std::string Why = CarSetReadMessage(*Set, Read);
    if (!Why.empty() && Why.back() == '\n') Why.pop_back();
    return HostFail(KindOf(Read), Why);
  }
  // Only RefuseDamage stops here; WarnOnDamage and ForceDamage both give the warning and go on.
  if (!Set->TrailerValid) {
    if (Rule == RefuseDamage)
      return HostFail(HostErrorKind::Damaged,
                      Shown + " - File is Damaged: its checksum trailer does not match (--force "
                              "takes it as it is).");
    Report.Say("Warning: " + Shown +
               " - its checksum trailer does not match; the file may be damaged.\n");
  }
  // The directory must be known good before any Locate call below uses it.
  if (!Set->DirectoryRead) return Outside(Shown, "directory");

  const uint8_t *Zero = CarSetBytesAt(*Set, LocateDriverZero(Set->Directory));
  const uint8_t *Data = CarSetBytesAt(*Set, LocateDataSections(Set->Directory));
  if (!Zero || !Data) return Outside(Shown, "data area");
  Set->DriverZero = *Zero;
  Set->HasGameSettings = Set->Directory.HasGameSettings;
  // The count comes from the destination, so the located range must hold at least that many bytes.
  std::copy_n(Data, Set->Sections.size(), Set->Sections.begin());
  if (Set->Directory.HasGameSettings) {
    const uint8_t *Block = CarSetBytesAt(*Set, LocateGameSettings(Set->Directory));
    if (!Block) return Outside(Shown, "game settings");
    std::copy_n(Block, Set->Settings.size(), Set->Settings.begin());
  }
  // Nothing is copied here: the pixels stay in the set's bytes. PackCarSet indexes them there
  // through LocateBitmap without a check of its own, so its source is read with this on.
  if (WithBitmaps) {
    struct Group {
      int First, Last;
      const char *Name;
    };
    // Both ends are inclusive, which is why the helmet has the same index twice.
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
  return {};
}
} // namespace

// Set is emptied before the read, so nothing of an earlier car set survives in it. Path must
// therefore not refer to Set's own Path, which would be empty by the time it is used.
HostError ReadLookCarSet(const std::string &Path, TrailerRule Rule, int WithBitmaps,
                         LookCarSet *Set, Reporter &Report) {
  *Set = LookCarSet{};
  const CarSetReadResult Read = ReadCarSet(Path, Set);
  return LookAt(Read, Rule, WithBitmaps, Set, Report);
}

HostError ReadLookCarSetBytes(const std::string &Path, std::vector<uint8_t> Bytes, TrailerRule Rule,
                              int WithBitmaps, LookCarSet *Set, Reporter &Report) {
  *Set = LookCarSet{};
  const CarSetReadResult Read = CarSetFromBytes(Path, std::move(Bytes), Set);
  return LookAt(Read, Rule, WithBitmaps, Set, Report);
}

// The cast gives the call a second argument and so picks the other overload; without it this
// function would call itself.
std::string CarSetToml(const LookCarSet &Set) {
  return CarSetToml(Set, static_cast<const CarSetValues &>(Set));
}

int ReadCarSetToml(const std::string &Path, const std::string &Text, const LookCarSet *Source,
                   int TyrePictures, CarSetValues *Values, std::vector<std::string> *Errors) {
  // Source goes in twice because it is both the car set and its values; a null Source arrives as
  // null in both places.
  return ReadCarSetToml(Path, Text, Source, Source, TyrePictures, Values, Errors);
}

HostError OutputRefusal(const std::string &Path, int Replace,
                        const std::vector<std::string> &Inputs) {
  const HostPathKind Kind = HostOutputKind(Path);
  if (Kind == HostPathKind::Missing) return {};
  if (Kind != HostPathKind::Regular)
    return HostFail(Kind == HostPathKind::Link ? HostErrorKind::Link : HostErrorKind::NotRegular,
                    std::string("It is ") + HostPathKindName(Kind) +
                        ", and only a regular file is ever replaced");
  // Tested before Replace, so even --force cannot overwrite an input.
  for (const std::string &Input : Inputs)
    if (HostSameFile(Path, Input))
      return HostFail(HostErrorKind::Refused, "It is one of the inputs");
  return Replace ? HostError{} : HostFail(HostErrorKind::Exists, "Exists (--force replaces it)");
}

HostError WriteOutput(const std::string &Path, const std::vector<uint8_t> &Bytes, int Replace) {
  const std::string Leaf = HostBaseName(Path);
  HostFolder Folder;
  // The folder is what remains before the leaf, separator included: "out/a.gp2" has 9 characters
  // and its leaf 5, which leaves "out/". A bare name leaves an empty string.
  if (HostError Error = HostOpenFolder(Path.substr(0, Path.size() - Leaf.size()), Folder)) {
    // As a new file beside it in a folder that is not there would have been refused.
    if (Error.Kind == HostErrorKind::NotFound)
      Error.Why = HostErrnoReason("cannot write a new file beside it", ENOENT);
    return Error;
  }
  return HostReplaceFileAt(Folder, Leaf, Bytes,
                           Replace ? HostReplaceMode::ReplaceWritable
                                   : HostReplaceMode::CreateOnly);
}

void Stopped(CommandResult &Done, const HostError &Refusal) {
  Done.Refusal = Refusal;
  Done.Status = 1;
}

void SayStopped(Reporter &Report, CommandResult &Done, const HostError &Refusal) {
  Report.Say(Refusal.Why + "\n");
  Stopped(Done, Refusal);
}

// The result belongs in Stopped, not SayStopped, which would say the message a second time.
HostError SayNothingWritten(Reporter &Report, const std::string &Path, const HostError &Refusal) {
  const HostError Named = HostFail(Refusal.Kind, TerminalText(Path) + " - " + Refusal.Why);
  Report.Say(Named.Why + "; nothing was written.\n");
  return Named;
}

HostError ReadBoundedInput(const std::string &Path, int64_t Most, std::vector<uint8_t> *Bytes) {
  const FilePtr File = HostOpen(Path, "rb");
  // A failed open and an unknown length both give -1; the test of File below tells them apart. A
  // length of 0 passes, and so does one of exactly Most.
  const int64_t Length = File ? HostFileLength(File.get()) : -1;
  if (Length < 0)
    return HostFail(File ? HostErrorKind::Io : HostErrorKind::NotFound, "Cannot be read");
  if (Length > Most)
    return HostFail(HostErrorKind::Refused, "Too large: " + std::to_string(Length) +
                                                " bytes, at most " + std::to_string(Most) +
                                                " for this file");
  if (!HostReadAll(File.get(), *Bytes)) return HostFail(HostErrorKind::Io, "Cannot be read");
  return {};
}
