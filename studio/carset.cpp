// carset.cpp - one car set for the page: its data, its pictures, and a picture dropped on it
#include "artwork/convert.h"
#include "carset/names.h"
#include "carset/toml.h"
#include "commands/info.h"
#include "commands/look.h"
#include "converter/gp2jam.h"
#include "host/bytes.h"
#include "host/file.h"
#include "picture/bmp.h"
#include "picture/import.h"
#include "studio/paths.h"
#include "studio/routes.h"
#include "studio/state.h"

namespace {
// A name record as CARSET.TOML holds it: its text, or {"hex": every byte}.
StudioJson NameField(const uint8_t *Record, size_t Size) {
  // Tries the record as text first. Only a record that NameRecordAsText refuses goes to the page
  // as hex, so no byte of it is lost.
  std::string Text;
  if (NameRecordAsText(Record, Size, &Text)) return Text;
  return {{"hex", NameRecordAsHex(Record, Size)}};
}

// Turns one entry of a data section into JSON by the field's kind. Entry must point at EntrySize
// readable bytes, since that size, taken from the section's row in DataSections, decides how far
// the list case reads.
StudioJson FieldValue(const TomlField &Field, const uint8_t *Entry) {
  const size_t Size = static_cast<size_t>(DataSections[Field.Section].EntrySize);
  switch (Field.Kind) {
  case TomlName:
    return NameField(Entry, Size);
  case TomlNumber:
    // A two-byte entry is read as an unsigned 16-bit number; for any other size only the first
    // byte counts.
    return Size == 2 ? GetU16(Entry) : Entry[0];
  case TomlIndexes: {
    StudioJson Indexes = StudioJson::array();
    for (size_t k = 0; k < Size; ++k)
      Indexes.push_back(Entry[k]);
    return Indexes;
  }
  }
  return nullptr;
}

// Every field of CARSET.TOML, under the keys the page edits them by ("Teams[3].CarNumberA").
StudioJson Fields(const LookCarSet &Set) {
  StudioJson F = StudioJson::object();
  F["CarSet.DriverZero"] = Set.DriverZero;
  // The team count comes from TeamRecordA, but each field is then read from its own section at the
  // same index i, so every section named in TeamFields needs an entry for each team.
  for (int i = 0; i < DataSections[TeamRecordA].Entries; ++i)
    for (const TomlField &Field : TeamFields)
      F["Teams[" + std::to_string(i) + "]." + Field.Key] =
          FieldValue(Field, DataEntry(Set.Sections.data(), Field.Section, i));
  for (int j = 0; j < DataSections[Drivers].Entries; ++j)
    for (const TomlField &Field : DriverFields)
      F["Drivers[" + std::to_string(j) + "]." + Field.Key] =
          FieldValue(Field, DataEntry(Set.Sections.data(), Field.Section, j));
  // Settings keys are present only when the car set has game settings. Each is a signed 16-bit
  // value, so setting 3 is read from byte 6.
  if (Set.Directory.HasGameSettings)
    for (int n = 0; n < GameSettingCount; ++n)
      F["Settings." + GameSettingKey(n)] = GetI16(Set.Settings.data() + 2 * n);
  return F;
}

// Parses a picture number from a request, or gives -1. The digit and length checks come before
// std::stoi, which would throw on text that is no number; "7" and "07" both give 7, while "", "-1"
// and "100" give -1.
int BitmapIndex(const std::string &Text, int HasTyres) {
  if (Text.empty() || Text.size() > 2 || Text.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const int Index = std::stoi(Text);
  // Without tyres the tyre pictures, from FirstTyreIndex on, do not exist and are refused too.
  return Index < (HasTyres ? BitmapCount : FirstTyreIndex) ? Index : -1;
}

// A BMP of 256 x Rows palette indexes given top row first, in the game palette.
std::string PaletteBmp(const std::vector<uint8_t> &Pixels, int Rows) {
  // The buffer is sized from Pixels but the loop below copies by Rows, so Pixels must hold exactly
  // Rows * 256 bytes.
  std::string Bmp(static_cast<size_t>(BmpPixelsAt) + Pixels.size(), '\0');
  auto *Bytes = reinterpret_cast<uint8_t *>(Bmp.data());
  FillBitmapHeaders(Bytes, Bytes + BmpFileHeaderSize, BitmapWidth, Rows);
  FillColourTable(Bytes + BmpFileHeaderSize + BmpInfoHeaderSize);
  // BMP rows are stored bottom up, so row 0 of the file is the last row of Pixels: with 10 rows, r
  // = 0 copies row 9. A row of 256 bytes is already a multiple of four and needs no padding.
  for (int r = 0; r < Rows; ++r)
    std::copy_n(Pixels.data() + static_cast<size_t>(Rows - 1 - r) * BitmapWidth, BitmapWidth,
                Bytes + BmpPixelsAt + static_cast<size_t>(r) * BitmapWidth);
  return Bmp;
}

StudioAnswer Bmp(std::string Bytes) {
  StudioAnswer A;
  A.ContentType = "image/bmp";
  A.Body = std::move(Bytes);
  return A;
}

// The car set at a path of a request, named by that path in what the page is shown.
int Open(StudioState &State, const std::string &Path, LookCarSet &Set, StudioAnswer &Refusal) {
  std::string Resolved;
  if (!StudioOpenCarSet(State, Path, Set, Resolved, Refusal)) return 0;
  // Replaces the resolved path that the set was read from, so that answers show the path as the
  // request gave it.
  Set.Path = Path;
  return 1;
}
} // namespace

// Gives 0 with the reason in Damage when the file cannot be used. A result of 1 can still come
// with Damage filled, when only the checksum trailer is wrong, so callers must go by the result
// and not by whether Damage is empty.
int StudioReadCarSet(const std::string &Path, LookCarSet &Set, std::string &Damage) {
  Damage.clear();
  if (!HostIsRegularFile(Path)) {
    Damage = Path + " is not a file";
    return 0;
  }
  FilePtr File = HostOpen(Path, "rb");
  const int64_t Length = File ? HostFileLength(File.get()) : -1;
  // A file that would not open has length -1 here and gets the same message as one over the limit.
  if (Length < 0 || Length > static_cast<int64_t>(StudioCarSetLimit)) {
    Damage = Path + " cannot be read, or is larger than any car set";
    return 0;
  }
  // Closed before ReadLookCarSet, which is given the path and not this handle.
  File.reset();
  // The damage is told the page below, not the server's console.
  QuietReporter Quiet;
  // The exact reason, as the command line gives it.
  if (const HostError Refusal = ReadLookCarSet(Path, ForceDamage, 1, &Set, Quiet)) {
    Damage = Refusal.Why;
    return 0;
  }
  if (!Set.TrailerValid) Damage = "its checksum trailer does not match: the file may be damaged";
  return 1;
}

StudioAnswer StudioCarSet(StudioState &State, const std::string &Path) {
  LookCarSet Set;
  StudioAnswer Refusal;
  if (!Open(State, Path, Set, Refusal)) return Refusal;
  StudioJson Answer = CarSetInfo(Set);
  StudioJson Pictures = StudioJson::array();
  // The same bound as in BitmapIndex, so each index listed here is one that StudioPicture accepts.
  const int Last = Set.Directory.HasTyres ? BitmapCount : FirstTyreIndex;
  for (int Index = 0; Index < Last; ++Index)
    Pictures.push_back({{"index", Index},
                        {"name", szJams[static_cast<size_t>(Index)]},
                        {"rows", BitmapRows[static_cast<size_t>(Index)]}});
  Answer["pictures"] = Pictures;
  Answer["fields"] = Fields(Set);
  // A bad trailer does not stop the car set from being shown; the page gets null when the trailer
  // matches.
  Answer["damage"] =
      Set.TrailerValid ? StudioJson(nullptr) : StudioJson("its checksum trailer does not match");
  return StudioJsonAnswer(Answer);
}

StudioAnswer StudioPicture(StudioState &State, const std::string &Path, const std::string &Index,
                           const std::string &Fix) {
  LookCarSet Set;
  StudioAnswer Refusal;
  if (!Open(State, Path, Set, Refusal)) return Refusal;
  const int N = BitmapIndex(Index, Set.Directory.HasTyres);
  if (N < 0) return StudioError(400, "no picture " + Index + " in this car set");
  std::vector<uint8_t> Bytes;
  // Only the exact text "1" turns the fix on; anything else, an empty value included, leaves it
  // off.
  if (!BitmapFileBytes(Set, N, Fix == "1", &Bytes))
    return StudioError(422, "the picture could not be read");
  return Bmp(std::string(Bytes.begin(), Bytes.end()));
}

// Reads the car set once for all its pictures, where StudioPicture reads it for each request. One
// unreadable picture refuses the whole answer, so the page never gets a partial list.
StudioAnswer StudioPictures(StudioState &State, const std::string &Path, const std::string &Fix) {
  LookCarSet Set;
  StudioAnswer Refusal;
  if (!Open(State, Path, Set, Refusal)) return Refusal;
  StudioJson Pictures = StudioJson::array();
  std::vector<uint8_t> Bytes;
  const int Last = Set.Directory.HasTyres ? BitmapCount : FirstTyreIndex;
  for (int Index = 0; Index < Last; ++Index) {
    if (!BitmapFileBytes(Set, Index, Fix == "1", &Bytes))
      return StudioError(422, "the picture could not be read");
    Pictures.push_back(
        {{"index", Index}, {"bmp", StudioBase64(std::string(Bytes.begin(), Bytes.end()))}});
  }
  return StudioJsonAnswer({{"pictures", Pictures}});
}

StudioAnswer StudioGamePicture(StudioState &State, const std::string &GamePath,
                               const std::string &Index) {
  std::string Why;
  const std::string Game = StudioGameOf(State, StudioJson{{"game", GamePath}}, Why);
  // The status hangs on the wording of the reason: one that contains "outside" gives 403, any
  // other 400.
  if (Game.empty()) return StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  // There is no car set here to lack tyres, so the full range of indexes is allowed.
  const int N = BitmapIndex(Index, 1);
  if (N < 0) return StudioError(400, "no picture " + Index);
  const std::string Jam = LocateJams(Game)[static_cast<size_t>(N)];
  FilePtr File = HostIsRegularFile(Jam) ? HostOpen(Jam, "rb") : nullptr;
  // No JAM of the game comes near this: its artwork and its records fit in a few hundred KB.
  constexpr int64_t LargestJam = 4 << 20;
  const int64_t Length = File ? HostFileLength(File.get()) : -1;
  std::vector<uint8_t> JamBytes, BmpBytes;
  // The order matters: a missing file has length -1 and stops the test before HostReadAll is given
  // a null handle, and an oversized one is refused before it is read.
  if (Length < 0 || Length > LargestJam || !HostReadAll(File.get(), JamBytes))
    return StudioError(404, JamShown(GamePath, N) + " is missing or cannot be read");
  if (!ConvertJamIntoBmp(std::move(JamBytes), BmpBytes, Why))
    return StudioError(422, JamShown(GamePath, N) + ": " + Why);
  return Bmp(std::string(BmpBytes.begin(), BmpBytes.end()));
}

// Converts a dropped picture without opening or writing a car set, so tyre indexes pass here even
// if the open car set has none; StudioSave checks the index against the car set itself.
StudioAnswer StudioPreview(const std::string &Index, const std::string &Picture) {
  const int N = BitmapIndex(Index, 1);
  if (N < 0) return StudioError(400, "no picture " + Index);
  // The index matters because it sets the height: the import and the BMP sent back both use this
  // bitmap's row count.
  const int Rows = BitmapRows[static_cast<size_t>(N)];
  std::vector<uint8_t> Pixels;
  PictureMapping Mapping;
  std::string Reason;
  if (!ImportPicture(reinterpret_cast<const uint8_t *>(Picture.data()), Picture.size(), Rows,
                     Pixels, Mapping, Reason))
    return StudioError(422, Reason);
  return StudioJsonAnswer({{"index", N},
                           {"bmp", StudioBase64(PaletteBmp(Pixels, Rows))},
                           {"changed_pixels", Mapping.ChangedPixels},
                           {"largest_distance", Mapping.LargestDistance},
                           {"duplicate_pixels", Mapping.DuplicatePixels},
                           {"report", DescribeMapping(Mapping)}});
}

// On 0 the answer to send is in Refusal; on 1 Set is filled and Resolved holds the path actually
// read, which StudioSave compares with its output.
int StudioOpenCarSet(StudioState &State, const std::string &Path, LookCarSet &Set,
                     std::string &Resolved, StudioAnswer &Refusal) {
  std::string Why;
  Resolved = StudioExistingPath(State, Path, Why);
  if (Resolved.empty()) {
    Refusal = StudioError(Why.find("outside") != std::string::npos ? 403 : 404, Why);
    return 0;
  }
  std::string Damage;
  // Damage is passed on only on failure. A bad trailer still opens, so callers that care must look
  // at Set.TrailerValid, as StudioSave does before it writes.
  if (!StudioReadCarSet(Resolved, Set, Damage)) {
    Refusal = StudioError(422, Damage);
    return 0;
  }
  return 1;
}
