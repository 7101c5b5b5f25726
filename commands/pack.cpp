// pack.cpp - a car set built from an extracted folder
#include "commands/pack.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "artwork/convert.h"
#include "carset/checksum.h"
#include "carset/layout.h"
#include "carset/toml.h"
#include "commands/look.h"
#include "host/bytes.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/replace.h"
#include "picture/import.h"

namespace {
int Refuse(const std::string &Path, const std::string &Why) {
  std::fprintf(stderr, "%s - %s; nothing was written.\n", Path.c_str(), Why.c_str());
  return 0;
}

int ReadWhole(const std::string &Path, std::vector<uint8_t> *Bytes) {
  const FilePtr File = HostOpen(Path, "rb");
  if (!File || !HostReadAll(File.get(), *Bytes)) return Refuse(Path, "Cannot be read");
  return 1;
}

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

// The picture of bitmap Index as <NAME>.BMP or <NAME>.PNG: 1 with Path empty when there is
// none, 0 when there are both.
int FindPicture(const Folder &In, int Index, std::string *Path) {
  const std::string Name = szJams[static_cast<size_t>(Index)];
  const std::string Bmp = In.Find(Name + ".BMP"), Png = In.Find(Name + ".PNG");
  if (!Bmp.empty() && !Png.empty())
    return Refuse(Bmp, "Both it and " + Png + " are there: one picture of " + Name + " at most");
  *Path = Bmp.empty() ? Png : Bmp;
  return 1;
}

} // namespace

int CommandPack(const CommandArguments &Arguments) {
  Folder In{Arguments.Operands[0], {}};
  const std::string &Output = Arguments.Operands[1];
  if (!HostIsDirectory(In.Path)) return !Refuse(In.Path, "Not a folder");
  if (!HostListDirectory(In.Path, &In.Names)) return !Refuse(In.Path, "Cannot read the folder");

  // Every file read, so that the output is never one of them.
  std::vector<std::string> Inputs;
  std::optional<LookCarSet> Source;
  std::vector<uint8_t> Bytes;
  const std::string SourcePath = In.Find("SOURCE.GP2");
  if (!SourcePath.empty()) {
    Source.emplace();
    if (!ReadLookCarSet(SourcePath, RefuseDamage, 1, &*Source)) return 1;
    Bytes = Source->Bytes;
    Inputs.push_back(SourcePath);
  }

  std::array<std::string, BitmapCount> PicturePaths;
  int TyrePictures = 0;
  for (int Index = 0; Index < BitmapCount; ++Index) {
    if (!FindPicture(In, Index, &PicturePaths[static_cast<size_t>(Index)])) return 1;
    TyrePictures += Index >= FirstTyreIndex && !PicturePaths[static_cast<size_t>(Index)].empty();
  }
  for (int Index = 0; Index < BitmapCount; ++Index) {
    const std::string Name = szJams[static_cast<size_t>(Index)];
    const int Tyre = Index >= FirstTyreIndex;
    const std::string &Path = PicturePaths[static_cast<size_t>(Index)];
    if (Source && Tyre && !Source->Directory.HasTyres && !Path.empty())
      return !Refuse(Path, "SOURCE.GP2 has no tyres, and the car set keeps its form");
    if (!Source && Path.empty() && (!Tyre || TyrePictures > 0))
      return !Refuse(HostJoinPath(In.Path, Name + ".BMP"),
                     Tyre ? "Missing: the tyres take all four pictures or none"
                          : "Missing, and there is no SOURCE.GP2 to take it from");
  }

  const std::string TomlPath = In.Find("CARSET.TOML");
  if (TomlPath.empty()) return !Refuse(HostJoinPath(In.Path, "CARSET.TOML"), "File Not Found");
  std::vector<uint8_t> TomlBytes;
  if (!ReadWhole(TomlPath, &TomlBytes)) return 1;
  Inputs.push_back(TomlPath);
  CarSetValues Values;
  std::vector<std::string> Errors;
  if (!ReadCarSetToml(TomlPath, std::string(TomlBytes.begin(), TomlBytes.end()),
                      Source ? &*Source : nullptr, TyrePictures == TyreCount, &Values, &Errors)) {
    std::fprintf(stderr, "%s; nothing was written.\n", Errors[0].c_str());
    return 1;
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
    if (!ReadWhole(Path, &File)) return 1;
    Inputs.push_back(Path);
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
    if (!ImportPicture(File.data(), File.size(), Rows, Pixels, Mapping, Reason,
                       Source ? Old.data() : nullptr))
      return !Refuse(Path, Reason);
    const std::string Report = DescribeMapping(Mapping);
    if (!Report.empty()) Reports.push_back(Path + " - " + Report + ".");
    Pictures[static_cast<size_t>(Index)] = std::move(Pixels);
  }

  for (const std::string &Input : Inputs)
    if (HostSameFile(Output, Input)) return !Refuse(Output, "It is one of the inputs");
  if (HostExists(Output) && !Arguments.Has("--force"))
    return !Refuse(Output, "Exists (--force replaces it)");
  if (!Source) Bytes = FreshCarSetBytes(Directory);
  PutCarSetContent(Bytes, Directory, Values, Pictures);
  std::string Reason;
  if (!HostReplaceFile(Output, Bytes, Reason)) return !Refuse(Output, Reason);
  for (const std::string &Report : Reports)
    std::fprintf(stderr, "%s\n", Report.c_str());
  std::fprintf(stderr, "%s - Car set written: version %u%s%s%s.\n", Output.c_str(), Directory.Form,
               Directory.HasTyres ? ", with tyres" : ", no tyres",
               Directory.Form == 160
                   ? (Directory.HasGameSettings ? ", with game settings" : ", no game settings")
                   : "",
               Source ? ", over SOURCE.GP2" : "");
  return 0;
}
