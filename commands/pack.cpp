// pack.cpp - a car set built from an extracted folder
#include "commands/pack.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "artwork/convert.h"
#include "carset/checksum.h"
#include "carset/layout.h"
#include "carset/text.h"
#include "carset/toml.h"
#include "commands/look.h"
#include "host/bytes.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/replace.h"
#include "picture/import.h"

namespace {
// No picture file of a car set is near this size (the largest, 256 x 180 in 32-bit colour with
// its headers, is under 200 KB); a larger one is refused before it is read.
constexpr int64_t PictureFileMost = int64_t{16} << 20;

// Every fault found, each a line of its own, before anything is written.
struct Faults {
  std::vector<std::string> Lines;
  void Add(const std::string &Path, const std::string &Why) {
    Lines.push_back(TerminalText(Path) + " - " + Why);
  }
  // Prints them; the exit status.
  int Report(const std::string &Output) const {
    for (size_t i = 0; i < Lines.size(); ++i)
      std::fprintf(stderr, "%s%s\n", Lines[i].c_str(),
                   Lines.size() == 1 ? "; nothing was written." : "");
    if (Lines.size() > 1)
      std::fprintf(stderr, "%s - %zu faults; nothing was written.\n", TerminalText(Output).c_str(),
                   Lines.size());
    return 1;
  }
};

// What the folder holds, each name found ignoring case.
struct Folder {
  std::string Path;
  std::vector<std::string> Names;
  // The entry named Name ignoring case, empty when there is none.
  std::string Find(const std::string &Name) const {
    for (const std::string &Entry : Names)
      if (HostSameName(Entry, Name)) return HostJoinPath(Path, Entry);
    return "";
  }
};

// Every name a folder to pack may hold, as --extract writes them.
std::vector<std::string> TakenNames() {
  std::vector<std::string> Names = {"CARSET.TOML", "SOURCE.GP2"};
  for (const char *Jam : szJams)
    for (const char *Extension : {".BMP", ".PNG"})
      Names.push_back(std::string(Jam) + Extension);
  return Names;
}

// Each entry of the folder that is none of the names taken, any case, named with the name it
// was probably meant to be.
void UnknownEntries(const Folder &In, Faults &Found) {
  const std::vector<std::string> Taken = TakenNames();
  int Any = 0;
  for (const std::string &Entry : In.Names) {
    std::string Upper = Entry;
    for (char &C : Upper)
      C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    if (std::find(Taken.begin(), Taken.end(), Upper) != Taken.end()) continue;
    const std::string Near = NearestKey(Upper, Taken);
    Found.Add(HostJoinPath(In.Path, Entry),
              "Not a name --pack takes" + (Near.empty() ? "" : " (did you mean " + Near + "?)"));
    Any = 1;
  }
  if (!Any) return;
  std::string Pictures;
  for (const char *Jam : szJams)
    Pictures += std::string(Pictures.empty() ? "" : ", ") + Jam;
  Found.Lines.push_back("The folder takes CARSET.TOML, SOURCE.GP2 and the pictures " + Pictures +
                        ", each as .BMP or .PNG (any case), and nothing else");
}

// The picture of bitmap Index as <NAME>.BMP or <NAME>.PNG: Path empty when there is none.
void FindPicture(const Folder &In, int Index, std::string *Path, Faults &Found) {
  const std::string Name = szJams[static_cast<size_t>(Index)];
  const std::string Bmp = In.Find(Name + ".BMP"), Png = In.Find(Name + ".PNG");
  if (!Bmp.empty() && !Png.empty())
    Found.Add(Bmp, "Both it and " + TerminalText(Png) + " are there: one picture of " + Name +
                       " at most");
  *Path = Bmp.empty() ? Png : Bmp;
}
} // namespace

int CommandPack(const CommandArguments &Arguments) {
  Folder In{Arguments.Operands[0], {}};
  const std::string &Output = Arguments.Operands[1];
  Faults Found;
  if (!HostIsDirectory(In.Path)) Found.Add(In.Path, "Not a folder");
  if (Found.Lines.empty() && !HostListDirectory(In.Path, &In.Names))
    Found.Add(In.Path, "Cannot read the folder");
  if (!Found.Lines.empty()) return Found.Report(Output);
  UnknownEntries(In, Found);

  // A SOURCE.GP2 that cannot be used leaves nothing to check the rest against.
  std::optional<LookCarSet> Source;
  std::vector<uint8_t> Bytes;
  const std::string SourcePath = In.Find("SOURCE.GP2");
  if (!SourcePath.empty()) {
    Source.emplace();
    if (!ReadLookCarSet(SourcePath, RefuseDamage, 1, &*Source)) return 1;
    Bytes = Source->Bytes;
  }

  std::array<std::string, BitmapCount> PicturePaths;
  int TyrePictures = 0;
  for (int Index = 0; Index < BitmapCount; ++Index) {
    FindPicture(In, Index, &PicturePaths[static_cast<size_t>(Index)], Found);
    TyrePictures += Index >= FirstTyreIndex && !PicturePaths[static_cast<size_t>(Index)].empty();
  }
  for (int Index = 0; Index < BitmapCount; ++Index) {
    const std::string Name = szJams[static_cast<size_t>(Index)];
    const int Tyre = Index >= FirstTyreIndex;
    const std::string &Path = PicturePaths[static_cast<size_t>(Index)];
    if (Source && Tyre && !Source->Directory.HasTyres && !Path.empty())
      Found.Add(Path, "SOURCE.GP2 has no tyres, and the car set keeps its form");
    if (!Source && Path.empty() && (!Tyre || TyrePictures > 0))
      Found.Add(HostJoinPath(In.Path, Name + ".BMP"),
                Tyre ? "Missing: the tyres take all four pictures or none"
                     : "Missing, and there is no SOURCE.GP2 to take it from");
  }

  CarSetValues Values;
  const std::string TomlPath = In.Find("CARSET.TOML");
  std::vector<uint8_t> TomlBytes;
  if (TomlPath.empty()) {
    Found.Add(HostJoinPath(In.Path, "CARSET.TOML"), "File Not Found");
  } else if (ReadBoundedInput(TomlPath, CarSetTomlMaxBytes, &TomlBytes, &Found.Lines)) {
    std::vector<std::string> Errors;
    ReadCarSetToml(TomlPath, std::string(TomlBytes.begin(), TomlBytes.end()),
                   Source ? &*Source : nullptr, TyrePictures == TyreCount, &Values, &Errors);
    for (const std::string &Error : Errors)
      Found.Lines.push_back(TerminalText(Error));
  }

  const CarSetDirectory Directory =
      Source ? Source->Directory
             : FreshCarSetDirectory(TyrePictures == TyreCount, Values.HasGameSettings);
  CarSetPictures Pictures;
  std::vector<std::string> Reports;
  for (int Index = 0; Index < BitmapCount; ++Index) {
    const std::string &Path = PicturePaths[static_cast<size_t>(Index)];
    if (Path.empty() || (Index >= FirstTyreIndex && !Directory.HasTyres)) continue;
    std::vector<uint8_t> File;
    if (!ReadBoundedInput(Path, PictureFileMost, &File, &Found.Lines)) continue;
    // Over SOURCE.GP2 a pixel mapped by colour keeps the index it had, when that has the colour.
    const int32_t Rows = BitmapRows[static_cast<size_t>(Index)];
    std::vector<uint8_t> Old;
    if (Source) {
      const int64_t First = LocateBitmap(Directory, Index).First;
      for (int32_t Row = Rows - 1; Row >= 0; --Row)
        Old.insert(Old.end(), Bytes.begin() + First + static_cast<int64_t>(Row) * BitmapWidth,
                   Bytes.begin() + First + static_cast<int64_t>(Row + 1) * BitmapWidth);
    }
    std::vector<uint8_t> Pixels;
    PictureMapping Mapping;
    std::string Reason;
    // No JAM is at hand here, so no texture's colour limits: dithering spreads over the whole
    // picture.
    ImportOptions Options;
    Options.Keep = Source ? Old.data() : nullptr;
    Options.Dither = Arguments.Has("--dither");
    if (!ImportPicture(File.data(), File.size(), Rows, Pixels, Mapping, Reason, Options)) {
      Found.Add(Path, Reason);
      continue;
    }
    const std::string Report = DescribeMapping(Mapping);
    if (!Report.empty()) Reports.push_back(TerminalText(Path) + " - " + Report + ".");
    Pictures[static_cast<size_t>(Index)] = std::move(Pixels);
  }

  // Whatever the folder holds is an input, read or not: the output is never one of them.
  std::vector<std::string> Inputs;
  for (const std::string &Entry : In.Names)
    Inputs.push_back(HostJoinPath(In.Path, Entry));
  const std::string Refusal = OutputRefusal(Output, Arguments.Has("--force"), Inputs);
  if (!Refusal.empty()) Found.Add(Output, Refusal);
  if (!Found.Lines.empty()) return Found.Report(Output);

  if (!Source) Bytes = FreshCarSetBytes(Directory);
  PutCarSetContent(Bytes, Directory, Values, Pictures);
  std::string Reason;
  if (!HostReplaceFile(Output, Bytes, Reason)) {
    Found.Add(Output, Reason);
    return Found.Report(Output);
  }
  for (const std::string &Report : Reports)
    std::fprintf(stderr, "%s\n", Report.c_str());
  std::fprintf(stderr, "%s - Car set written: version %u%s%s%s.\n", TerminalText(Output).c_str(),
               Directory.Form, Directory.HasTyres ? ", with tyres" : ", no tyres",
               Directory.Form == 160
                   ? (Directory.HasGameSettings ? ", with game settings" : ", no game settings")
                   : "",
               Source ? ", over SOURCE.GP2" : "");
  return 0;
}
