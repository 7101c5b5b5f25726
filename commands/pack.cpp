// pack.cpp - a car set built from an extracted folder, or from a car set and its edits
#include "commands/pack.h"

#include <algorithm>
#include <array>
#include <cctype>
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
#include "picture/import.h"

namespace {
// No picture file of a car set is near this size (the largest, 256 x 180 in 32-bit colour with
// its headers, is under 200 KB); a larger one is refused before it is read.
constexpr int64_t PictureFileMost = int64_t{16} << 20;

// Every fault found, each a line of its own, before anything is written; among them the notes
// that explain a fault, which are not counted as faults themselves.
struct Faults {
  struct Line {
    std::string Text;
    HostErrorKind Kind = HostErrorKind::Refused; // None for a note
  };
  std::vector<Line> Lines;
  void Add(const std::string &Path, const std::string &Why,
           HostErrorKind Kind = HostErrorKind::Refused) {
    Lines.push_back({TerminalText(Path) + " - " + Why, Kind});
  }
  void Note(const std::string &Text) { Lines.push_back({Text, HostErrorKind::None}); }
  size_t Count() const {
    return static_cast<size_t>(std::count_if(
        Lines.begin(), Lines.end(), [](const Line &L) { return L.Kind != HostErrorKind::None; }));
  }
  // Says them, and the count after more than one line; the refusal: the first fault's kind
  // and every line.
  HostError Report(Reporter &Out, const std::string &Output) const {
    HostError Refusal;
    for (const Line &L : Lines) {
      Out.Say(L.Text + (Lines.size() == 1 ? "; nothing was written.\n" : "\n"));
      if (!Refusal && L.Kind != HostErrorKind::None) Refusal.Kind = L.Kind;
      Refusal.Why += (Refusal.Why.empty() ? "" : "\n") + L.Text;
    }
    const size_t N = Count();
    if (Lines.size() > 1)
      Out.Say(TerminalText(Output) + " - " + std::to_string(N) + (N == 1 ? " fault" : " faults") +
              "; nothing was written.\n");
    return Refusal;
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
  Found.Note("The folder takes CARSET.TOML, SOURCE.GP2 and the pictures " + Pictures +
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

// A picture to put in: where it came from, for the messages, and its file's bytes (in a folder
// read only when its turn comes, so that its faults stand in bitmap order).
struct Picture {
  std::string Path;
  std::vector<uint8_t> File;
  int InFolder = 0;
};
using Pictures = std::array<std::optional<Picture>, BitmapCount>;

// What a folder gives: its SOURCE.GP2 when it has one, its values and its pictures found.
enum FolderRead { FolderTaken, FolderNotRead, SourceRefused };
FolderRead ReadFolder(const PackInput &Input, Faults &Found, std::optional<LookCarSet> &Source,
                      CarSetValues &Values, Pictures &Files, Reporter &Report, HostError &Refusal,
                      std::vector<std::string> &Inputs) {
  Folder In{Input.Folder, {}};
  if (!HostIsDirectory(In.Path)) Found.Add(In.Path, "Not a folder", HostErrorKind::NotFound);
  if (Found.Lines.empty() && !HostListDirectory(In.Path, &In.Names))
    Found.Add(In.Path, "Cannot read the folder", HostErrorKind::Io);
  if (!Found.Lines.empty()) return FolderNotRead;
  // Whatever the folder holds is an input, read or not: the output is never one of them.
  for (const std::string &Entry : In.Names)
    Inputs.push_back(HostJoinPath(In.Path, Entry));
  UnknownEntries(In, Found);

  const std::string SourcePath = In.Find("SOURCE.GP2");
  if (!SourcePath.empty()) {
    Source.emplace();
    Refusal = ReadLookCarSet(SourcePath, RefuseDamage, 1, &*Source, Report);
    // A SOURCE.GP2 that cannot be used leaves nothing to check the rest against.
    if (Refusal) {
      Report.Say(Refusal.Why + "\n");
      return SourceRefused;
    }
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
                     : "Missing, and there is no SOURCE.GP2 to take it from",
                HostErrorKind::NotFound);
  }

  const std::string TomlPath = In.Find("CARSET.TOML");
  std::vector<uint8_t> TomlBytes;
  if (TomlPath.empty()) {
    Found.Add(HostJoinPath(In.Path, "CARSET.TOML"), "File Not Found", HostErrorKind::NotFound);
  } else if (const HostError Bad = ReadBoundedInput(TomlPath, CarSetTomlMaxBytes, &TomlBytes)) {
    Found.Add(TomlPath, Bad.Why, Bad.Kind);
  } else {
    std::vector<std::string> Errors;
    ReadCarSetToml(TomlPath, std::string(TomlBytes.begin(), TomlBytes.end()),
                   Source ? &*Source : nullptr, TyrePictures == TyreCount, &Values, &Errors);
    for (const std::string &Error : Errors)
      Found.Lines.push_back({TerminalText(Error), HostErrorKind::Damaged});
  }

  const int Tyres = Source ? Source->Directory.HasTyres : TyrePictures == TyreCount;
  for (int Index = 0; Index < BitmapCount; ++Index) {
    const std::string &Path = PicturePaths[static_cast<size_t>(Index)];
    if (Path.empty() || (Index >= FirstTyreIndex && !Tyres)) continue;
    Files[static_cast<size_t>(Index)] = Picture{Path, {}, 1};
  }
  return FolderTaken;
}

// The pictures dropped on a car set, named as --extract names their files.
void DroppedPictures(const PackInput &Input, Faults &Found, Pictures &Files) {
  for (const auto &[Index, Bytes] : Input.Dropped) {
    const int Last = Input.Source->Directory.HasTyres ? BitmapCount : FirstTyreIndex;
    const std::string Name = Index >= 0 && Index < BitmapCount
                                 ? std::string(szJams[static_cast<size_t>(Index)])
                                 : "Picture " + std::to_string(Index);
    const std::string Path = Name + (Bytes.size() >= 2 && Bytes[0] == 'B' ? ".BMP" : ".PNG");
    if (Index < 0 || Index >= Last)
      Found.Add(Path, Index >= FirstTyreIndex && Index < BitmapCount
                          ? "The car set has no tyres, and keeps its form"
                          : "No picture of the car set");
    else
      Files[static_cast<size_t>(Index)] = Picture{Path, Bytes, 0};
  }
}
} // namespace

PackResult PackCarSet(const PackInput &Input, Reporter &Report) {
  PackResult Result;
  CommandResult &Done = Result.Done;
  const auto Refused = [&](const HostError &Refusal) {
    Stopped(Done, Refusal);
    return std::move(Result);
  };
  Faults Found;
  std::optional<LookCarSet> Read;
  CarSetValues Values = Input.Values;
  Pictures Files;
  std::vector<std::string> Inputs;
  const std::string Output = !Input.Output.empty() ? Input.Output
                             : Input.Source        ? Input.Source->Path
                                                   : Input.Folder;
  if (!Input.Source) {
    HostError Refusal;
    const FolderRead Taken = ReadFolder(Input, Found, Read, Values, Files, Report, Refusal, Inputs);
    if (Taken == SourceRefused) return Refused(Refusal);
    if (Taken == FolderNotRead) return Refused(Found.Report(Report, Output));
  } else {
    Inputs.push_back(Input.Source->Path);
    DroppedPictures(Input, Found, Files);
  }
  const LookCarSet *Source = Input.Source ? Input.Source : Read ? &*Read : nullptr;

  int TyrePictures = 0;
  for (int Index = FirstTyreIndex; Index < BitmapCount; ++Index)
    TyrePictures += Files[static_cast<size_t>(Index)].has_value();
  const CarSetDirectory Directory =
      Source ? Source->Directory
             : FreshCarSetDirectory(TyrePictures == TyreCount, Values.HasGameSettings);
  CarSetPictures Mapped;
  for (int Index = 0; Index < BitmapCount; ++Index) {
    std::optional<Picture> &P = Files[static_cast<size_t>(Index)];
    if (!P) continue;
    if (P->InFolder)
      if (const HostError Bad = ReadBoundedInput(P->Path, PictureFileMost, &P->File)) {
        Found.Add(P->Path, Bad.Why, Bad.Kind);
        continue;
      }
    // Over a source a pixel mapped by colour keeps the index it had, when that has the colour.
    const int32_t Rows = BitmapRows[static_cast<size_t>(Index)];
    std::vector<uint8_t> Old;
    if (Source) {
      const int64_t First = LocateBitmap(Directory, Index).First;
      for (int32_t Row = Rows - 1; Row >= 0; --Row)
        Old.insert(Old.end(),
                   Source->Bytes.begin() + First + static_cast<int64_t>(Row) * BitmapWidth,
                   Source->Bytes.begin() + First + static_cast<int64_t>(Row + 1) * BitmapWidth);
    }
    std::vector<uint8_t> Pixels;
    PictureMapping Mapping;
    std::string Reason;
    // No JAM is at hand here, so no texture's colour limits: dithering spreads over the whole
    // picture.
    ImportOptions Options;
    Options.Keep = Source ? Old.data() : nullptr;
    Options.Dither = Input.Dither;
    if (!ImportPicture(P->File.data(), P->File.size(), Rows, Pixels, Mapping, Reason, Options)) {
      Found.Add(P->Path, Reason);
      continue;
    }
    const std::string Described = DescribeMapping(Mapping);
    if (!Described.empty())
      Result.Mappings.push_back(TerminalText(P->Path) + " - " + Described + ".\n");
    Mapped[static_cast<size_t>(Index)] = std::move(Pixels);
  }

  if (!Input.Output.empty())
    if (const HostError Refusal = OutputRefusal(Input.Output, Input.Force, Inputs))
      Found.Add(Input.Output, Refusal.Why, Refusal.Kind);
  if (!Found.Lines.empty()) {
    Result.Mappings.clear();
    return Refused(Found.Report(Report, Output));
  }
  Files = {}; // the files' bytes are not needed any more

  Result.Bytes = Source ? Source->Bytes : FreshCarSetBytes(Directory);
  PutCarSetContent(Result.Bytes, Directory, Values, Mapped);
  Result.Directory = Directory;
  Result.OverSource = Source != nullptr;
  return Result;
}

std::string CarSetWrittenLine(const std::string &Out, const PackResult &Packed) {
  const CarSetDirectory &D = Packed.Directory;
  return TerminalText(Out) + " - Car set written: version " + std::to_string(D.Form) +
         (D.HasTyres ? ", with tyres" : ", no tyres") +
         (D.Form == 160 ? (D.HasGameSettings ? ", with game settings" : ", no game settings")
                        : "") +
         (Packed.OverSource ? ", over SOURCE.GP2" : "") + ".\n";
}

PackResult Pack(const PackRequest &Request, Reporter &Report) {
  PackInput Input;
  Input.Folder = Request.Folder;
  Input.Dither = Request.Dither;
  Input.Output = Request.Out;
  Input.Force = Request.Force;
  PackResult Result = PackCarSet(Input, Report);
  if (Result.Done.Refusal) return Result;
  if (Request.Cancelled()) {
    // The front end that asked says so its own way.
    Stopped(Result.Done, HostFail(HostErrorKind::Refused, "cancelled; nothing was written"));
    return Result;
  }
  if (const HostError Error = WriteOutput(Request.Out, Result.Bytes, Request.Force)) {
    Stopped(Result.Done, SayNothingWritten(Report, Request.Out, Error));
    return Result;
  }
  for (const std::string &Mapping : Result.Mappings)
    Report.Say(Mapping);
  Result.Done.Files.push_back({TerminalText(Request.Out), FileWritten});
  Report.Say(CarSetWrittenLine(Request.Out, Result));
  Report.File(Result.Done.Files.back());
  return Result;
}
