// sheet.cpp - every picture of a car set on one PNG, labelled
#include "commands/sheet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "artwork/convert.h"
#include "carset/names.h"
#include "carset/text.h"
#include "commands/look.h"
#include "commands/pack.h"
#include "host/dir.h"
#include "picture/bmp.h"
#include "picture/label.h"
#include "picture/palette.h"
#include "picture/png_write.h"

namespace {
constexpr int Margin = 8;
constexpr int LabelBand = 24; // above each picture: two lines
constexpr int LabelRise = 22; // from the picture's top to the first line's top
constexpr int LinePitch = 10;
constexpr int Columns = 5;
constexpr int MaxScale = 4;
static_assert(LabelRise < LabelBand && LabelRise - LinePitch >= LabelHeight);
// The helmet file holds 28 helmets (its texture count) on its canvas of 180 rows. Only the
// first one's place is published (74 x 15 at the top left), so the legend lists the helmets'
// drivers in order beside the picture rather than at places on it.
constexpr int Helmets = 28, HelmetCanvasRows = 180;
constexpr int LegendColumns = 2, LegendRows = (Helmets + LegendColumns - 1) / LegendColumns;
static_assert(HelmetCanvasRows == BitmapRows[HelmetIndex]);
static_assert(LabelBand - LabelRise + LegendRows * LinePitch <= HelmetCanvasRows);

// The PNG's palette: the game's, with one of its nine copies of the same magenta holding the
// background; a picture's pixel of that index is drawn with the first copy, of the same colour.
constexpr uint8_t BackgroundIndex = 254, InkIndex = 255, SameAsBackgroundIndex = 246;
static_assert(GamePalette[InkIndex] == SheetInk);
static_assert(GamePalette[BackgroundIndex] == GamePalette[SameAsBackgroundIndex]);
constexpr std::array<uint32_t, 256> SheetPalette = [] {
  std::array<uint32_t, 256> Colours = GamePalette;
  Colours[BackgroundIndex] = SheetBackground;
  return Colours;
}();

int RowHeight(int Rows) {
  return LabelBand + Rows + Margin;
}

// The image as one palette index a pixel, top row first, each row led by its PNG filter byte
// (0, none), so that the rows go to the compressor as they stand.
struct Canvas {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rows;
  size_t Stride() const { return static_cast<size_t>(Width) + 1; }
  void Start(int W, int H) {
    Width = W;
    Height = H;
    Rows.assign(Stride() * static_cast<size_t>(H), BackgroundIndex);
    for (int y = 0; y < H; ++y)
      Rows[static_cast<size_t>(y) * Stride()] = 0;
  }
  uint8_t *Row(int Y) { return &Rows[static_cast<size_t>(Y) * Stride() + 1]; }
  void Fill(int X0, int Y0, int X1, int Y1, uint8_t Index) {
    X0 = std::max(X0, 0), Y0 = std::max(Y0, 0);
    X1 = std::min(X1, Width), Y1 = std::min(Y1, Height);
    for (int y = Y0; y < Y1 && X0 < X1; ++y)
      std::memset(Row(y) + X0, Index, static_cast<size_t>(X1 - X0));
  }
};

// One line of text, cut to Width so that it never runs into the next label.
void Label(Canvas &C, int X, int Y, const std::string &Text, int Width = BitmapWidth) {
  for (const LabelRect &R : LabelRects(X, Y, LabelFitted(Text, Width)))
    C.Fill(R.X0, R.Y0, R.X1, R.Y1, InkIndex);
}

// A name record as UTF-8 text, or its bytes in hex when it is not text.
std::string NameText(const LookCarSet &Set, CarSetSectionId Section, int Slot) {
  const uint8_t *Record = DataEntry(Set.Sections.data(), Section, Slot);
  const size_t Length = static_cast<size_t>(DataSections[Section].EntrySize);
  std::string Name;
  return NameRecordAsText(Record, Length, &Name) ? Name : NameRecordAsHex(Record, Length);
}

// "A. Kvalsund" for "Anders Kvalsund", where the whole name does not fit.
std::string Initialled(const std::string &Name) {
  const std::string Ascii = LabelAscii(Name);
  const size_t Space = Ascii.find(' ');
  if (Space == 0 || Space == std::string::npos || Space + 1 == Ascii.size()) return Ascii;
  return Ascii.substr(0, 1) + ". " + Ascii.substr(Space + 1);
}

// A car's two lines: its JAM and team names, then each car's number and driver.
void CarLabel(Canvas &C, const LookCarSet &Set, const SheetPlace &P) {
  Label(C, P.X, P.Y - LabelRise,
        std::string(szJams[static_cast<size_t>(P.Index)]) + "  " +
            NameText(Set, TeamRecordA, P.Index));
  std::string Cars[2][2];
  for (int Car = 0; Car < 2; ++Car) {
    const std::string Number =
        std::to_string(*DataEntry(Set.Sections.data(), Car ? CarNumberB : CarNumberA, P.Index));
    const std::string Name = NameText(Set, Drivers, 2 * P.Index + Car);
    Cars[0][Car] = Number + " " + Name;
    Cars[1][Car] = Number + " " + Initialled(Name);
  }
  const std::string Whole = Cars[0][0] + ",  " + Cars[0][1];
  Label(C, P.X, P.Y - LabelRise + LinePitch,
        LabelWidth(Whole) <= BitmapWidth ? Whole : Cars[1][0] + ",  " + Cars[1][1]);
}

// Beside the helmets, their drivers in order, down one column and then the next.
void HelmetLegend(Canvas &C, const LookCarSet &Set, const SheetPlace &P) {
  const int Column = BitmapWidth / LegendColumns;
  Label(C, P.X + BitmapWidth + Margin, P.Y - LabelRise + LinePitch,
        "Their drivers, helmet by helmet");
  for (int k = 0; k < Helmets; ++k)
    Label(C, P.X + BitmapWidth + Margin + k / LegendRows * Column,
          P.Y + LabelBand - LabelRise + k % LegendRows * LinePitch,
          std::to_string(k + 1) + " " + Initialled(NameText(Set, Drivers, k)), Column - 4);
}

// The pictures drawn upright, as an install would write them, each pixel Scale times in both
// directions.
int DrawSheet(const LookCarSet &Set, int FixGreens, int Scale, Canvas &C) {
  const SheetLayout Layout = LayOutSheet(Set.Directory.HasTyres);
  C.Start(Layout.Width, Layout.Height);
  std::vector<uint8_t> Bmp;
  for (const SheetPlace &P : Layout.Places) {
    if (!BitmapFileBytes(Set, P.Index, FixGreens, &Bmp)) return 0;
    const int Rows = BitmapRows[static_cast<size_t>(P.Index)];
    const uint8_t *Pixels = Bmp.data() + BmpPixelsAt;
    for (int r = 0; r < Rows; ++r) {
      const uint8_t *From = Pixels + static_cast<size_t>(Rows - 1 - r) * BitmapWidth;
      uint8_t *To = C.Row(P.Y + r) + P.X;
      for (int x = 0; x < BitmapWidth; ++x)
        To[x] = From[x] == BackgroundIndex ? SameAsBackgroundIndex : From[x];
    }
    if (P.Index < CarCount) {
      CarLabel(C, Set, P);
    } else {
      Label(C, P.X, P.Y - LabelRise + LinePitch, szJams[static_cast<size_t>(P.Index)]);
      if (P.Index == HelmetIndex) HelmetLegend(C, Set, P);
    }
  }
  if (Scale == 1) return 1;
  Canvas Big;
  Big.Start(C.Width * Scale, C.Height * Scale);
  for (int y = 0; y < Big.Height; ++y) {
    const uint8_t *From = C.Row(y / Scale);
    uint8_t *To = Big.Row(y);
    for (int x = 0; x < Big.Width; ++x)
      To[x] = From[x / Scale];
  }
  C = std::move(Big);
  return 1;
}

// 1 when Name ends in ".png", any case.
int PngName(const std::string &Name) {
  if (Name.size() < 4) return 0;
  std::string End = Name.substr(Name.size() - 4);
  for (char &c : End)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return End == ".png";
}
} // namespace

SheetLayout LayOutSheet(int WithTyres) {
  SheetLayout Layout;
  Layout.Width = Margin + Columns * (BitmapWidth + Margin);
  int Y = Margin;
  for (int Index = 0; Index < CarCount; ++Index) {
    const int Column = Index % Columns;
    if (Index > 0 && Column == 0) Y += RowHeight(BitmapRows[0]);
    Layout.Places.push_back({Index, Margin + Column * (BitmapWidth + Margin), Y + LabelBand});
  }
  Y += RowHeight(BitmapRows[0]);
  const int Last = WithTyres ? BitmapCount : HelmetIndex + 1;
  int Tallest = 0;
  for (int Index = HelmetIndex; Index < Last; ++Index) {
    // The helmets' drivers take the column beside them.
    const int Column = Index == HelmetIndex ? 0 : Index - HelmetIndex + 1;
    Layout.Width = std::max(Layout.Width, Margin + (Column + 1) * (BitmapWidth + Margin));
    Layout.Places.push_back({Index, Margin + Column * (BitmapWidth + Margin), Y + LabelBand});
    Tallest = std::max(Tallest, BitmapRows[Index]);
  }
  Layout.Height = Y + RowHeight(Tallest);
  return Layout;
}

SheetResult Sheet(const SheetRequest &Request, Reporter &Report) {
  SheetResult Result;
  CommandResult &Done = Result.Done;
  const auto Refuse = [&](const HostError &Refusal) {
    SayStopped(Report, Done, Refusal);
    return Result;
  };
  const std::string &Path = Request.Out;
  const int Scale = Request.Scale.size() == 1 ? Request.Scale[0] - '0' : 0;
  if (Scale < 1 || Scale > MaxScale)
    return Refuse(HostFail(HostErrorKind::Refused,
                           "velmora --sheet: --scale takes a whole number from 1 to " +
                               std::to_string(MaxScale) + ", not " + TerminalText(Request.Scale) +
                               "."));
  if (!PngName(Path))
    return Refuse(
        HostFail(HostErrorKind::Refused,
                 "velmora --sheet: " + TerminalText(Path) +
                     " does not end in .png: the sheet is a PNG.\nUsage: " + Request.Usage));
  Canvas C;
  {
    LookCarSet Set;
    const TrailerRule Rule = Request.Force ? ForceDamage : RefuseDamage;
    if (HostIsDirectory(Request.CarSet)) {
      // The folder as --pack would build it; the sheet is never one of its files.
      PackInput Input;
      Input.Folder = Request.CarSet;
      Input.Output = Path;
      Input.Force = Request.Force;
      PackResult Packed = PackCarSet(Input, Report);
      if (Packed.Done.Refusal) {
        Stopped(Done, Packed.Done.Refusal);
        return Result;
      }
      for (const std::string &Mapping : Packed.Mappings)
        Report.Say(Mapping);
      if (const HostError Refusal =
              ReadLookCarSetBytes(Request.CarSet, std::move(Packed.Bytes), Rule, 1, &Set, Report))
        return Refuse(Refusal);
    } else {
      if (const HostError Refusal = ReadLookCarSet(Request.CarSet, Rule, 1, &Set, Report))
        return Refuse(Refusal);
      // Never one of its inputs, nor anything but a regular file, replaced only with --force.
      if (const HostError Refusal = OutputRefusal(Path, Request.Force, {Set.Path})) {
        Stopped(Done, SayNothingWritten(Report, Path, Refusal));
        return Result;
      }
    }
    if (!DrawSheet(Set, Request.FixGreens, Scale, C))
      return Refuse(HostFail(HostErrorKind::Damaged,
                             TerminalText(Set.Path) + " - Error Reading Car Set File!"));
  } // the car set's bytes are let go before the PNG is made
  std::vector<uint8_t> Png;
  if (!IndexedPngBytes(C.Width, C.Height, C.Rows, SheetPalette, Png))
    return Refuse(HostFail(HostErrorKind::Io, "velmora --sheet: the PNG could not be made."));
  C = Canvas();
  if (const HostError Error = WriteOutput(Path, Png, Request.Force)) {
    Stopped(Done, SayNothingWritten(Report, Path, Error));
    return Result;
  }
  Done.Files.push_back({TerminalText(Path), FileWritten});
  Report.File(Done.Files.back());
  return Result;
}
