// sheet.cpp - every picture of a car set on one PNG, labelled
#include "commands/sheet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <stb/stb_image_write.h>

#include "artwork/convert.h"
#include "carset/names.h"
#include "carset/text.h"
#include "commands/look.h"
#include "host/replace.h"
#include "picture/bmp.h"
#include "picture/label.h"
#include "picture/palette.h"

namespace {
constexpr int Margin = 8;
constexpr int LabelBand = 24; // above each picture: two lines
constexpr int LabelRise = 22; // from the picture's top to the first line's top
constexpr int LinePitch = 10;
constexpr int Columns = 5;
constexpr int MaxScale = 4;
static_assert(LabelRise < LabelBand && LabelRise - LinePitch >= LabelHeight);
// The helmet file holds 28 helmets of 74 x 15, three to a row, driver slot k's in the k-th
// place; their drivers are listed beside the picture, row for row.
constexpr int Helmets = 28, HelmetWidth = 74, HelmetHeight = 15, HelmetsARow = 3;
static_assert(HelmetsARow * HelmetWidth <= BitmapWidth &&
              (Helmets + HelmetsARow - 1) / HelmetsARow * HelmetHeight <= 180);

int RowHeight(int Rows) {
  return LabelBand + Rows + Margin;
}

// The image as three bytes a pixel, top row first.
struct Canvas {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  void Fill(int X0, int Y0, int X1, int Y1, uint32_t Colour) {
    X0 = std::max(X0, 0), Y0 = std::max(Y0, 0);
    X1 = std::min(X1, Width), Y1 = std::min(Y1, Height);
    for (int y = Y0; y < Y1; ++y)
      for (int x = X0; x < X1; ++x)
        Put(x, y, Colour);
  }
  void Put(int X, int Y, uint32_t Colour) {
    uint8_t *P = &Rgb[(static_cast<size_t>(Y) * Width + X) * 3];
    P[0] = static_cast<uint8_t>(Colour >> 16);
    P[1] = static_cast<uint8_t>(Colour >> 8);
    P[2] = static_cast<uint8_t>(Colour);
  }
};

// One line of text, cut to Width so that it never runs into the next label.
void Label(Canvas &C, int X, int Y, const std::string &Text, int Width = BitmapWidth) {
  for (const LabelRect &R : LabelRects(X, Y, LabelFitted(Text, Width)))
    C.Fill(R.X0, R.Y0, R.X1, R.Y1, SheetInk);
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

// Beside the helmets, each helmet's driver at its place in the grid.
void HelmetLegend(Canvas &C, const LookCarSet &Set, const SheetPlace &P) {
  const int Column = BitmapWidth / HelmetsARow;
  Label(C, P.X + BitmapWidth + Margin, P.Y - LabelRise + LinePitch,
        "Their drivers, place by place");
  for (int k = 0; k < Helmets; ++k)
    Label(C, P.X + BitmapWidth + Margin + k % HelmetsARow * Column,
          P.Y + k / HelmetsARow * HelmetHeight + (HelmetHeight - LabelHeight + 1) / 2,
          Initialled(NameText(Set, Drivers, k)), Column - 4);
}

// The pictures drawn upright, as an install would write them.
int DrawSheet(const LookCarSet &Set, int FixGreens, Canvas &C) {
  const SheetLayout Layout = LayOutSheet(Set.Directory.HasTyres);
  C.Width = Layout.Width;
  C.Height = Layout.Height;
  C.Rgb.assign(static_cast<size_t>(C.Width) * C.Height * 3, 0);
  C.Fill(0, 0, C.Width, C.Height, SheetBackground);
  std::vector<uint8_t> Bmp;
  for (const SheetPlace &P : Layout.Places) {
    if (!BitmapFileBytes(Set, P.Index, FixGreens, &Bmp)) return 0;
    const int Rows = BitmapRows[P.Index];
    const uint8_t *Pixels = Bmp.data() + BmpPixelsAt;
    for (int r = 0; r < Rows; ++r) {
      const uint8_t *Row = Pixels + static_cast<size_t>(Rows - 1 - r) * BitmapWidth;
      for (int x = 0; x < BitmapWidth; ++x)
        C.Put(P.X + x, P.Y + r, GamePalette[Row[x]]);
    }
    if (P.Index < CarCount) {
      CarLabel(C, Set, P);
    } else {
      Label(C, P.X, P.Y - LabelRise + LinePitch, szJams[static_cast<size_t>(P.Index)]);
      if (P.Index == HelmetIndex) HelmetLegend(C, Set, P);
    }
  }
  return 1;
}

// Every pixel N times in both directions.
Canvas Enlarged(const Canvas &C, int N) {
  if (N == 1) return C;
  Canvas Big;
  Big.Width = C.Width * N;
  Big.Height = C.Height * N;
  Big.Rgb.resize(static_cast<size_t>(Big.Width) * Big.Height * 3);
  for (int y = 0; y < Big.Height; ++y) {
    const uint8_t *From = &C.Rgb[static_cast<size_t>(y / N) * C.Width * 3];
    uint8_t *To = &Big.Rgb[static_cast<size_t>(y) * Big.Width * 3];
    for (int x = 0; x < Big.Width; ++x)
      std::memcpy(To + 3 * x, From + 3 * (x / N), 3);
  }
  return Big;
}

void Append(void *Context, void *Data, int Size) {
  auto *Png = static_cast<std::vector<uint8_t> *>(Context);
  const auto *Bytes = static_cast<const uint8_t *>(Data);
  Png->insert(Png->end(), Bytes, Bytes + Size);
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

int CommandSheet(const CommandArguments &Arguments) {
  const std::string ScaleText = Arguments.Value("--scale", "1");
  const int Scale = ScaleText.size() == 1 ? ScaleText[0] - '0' : 0;
  if (Scale < 1 || Scale > MaxScale) {
    std::fprintf(stderr, "velmora --sheet: --scale takes a whole number from 1 to %d, not %s.\n",
                 MaxScale, TerminalText(ScaleText).c_str());
    return 1;
  }
  LookCarSet Set;
  if (!ReadLookCarSet(Arguments.Operands[0], Arguments.Has("--force") ? ForceDamage : RefuseDamage,
                      1, &Set))
    return 1;
  // Never one of its inputs, nor anything but a regular file, replaced only with --force.
  const std::string &Path = Arguments.Operands[1];
  std::string Reason = OutputRefusal(Path, Arguments.Has("--force"), {Set.Path});
  if (!Reason.empty()) {
    std::fprintf(stderr, "%s - %s; nothing was written.\n", TerminalText(Path).c_str(),
                 Reason.c_str());
    return 1;
  }
  Canvas C;
  if (!DrawSheet(Set, Arguments.Has("--fix-greens"), C)) {
    std::fprintf(stderr, "%s - Error Reading Car Set File!\n", TerminalText(Set.Path).c_str());
    return 1;
  }
  const Canvas Out = Enlarged(C, Scale);
  std::vector<uint8_t> Png;
  // Palette art compresses best unfiltered (a colour repeats as the same three bytes), and the
  // writer then skips trying every filter on every row.
  stbi_write_force_png_filter = 0;
  if (!stbi_write_png_to_func(Append, &Png, Out.Width, Out.Height, 3, Out.Rgb.data(),
                              Out.Width * 3)) {
    std::fprintf(stderr, "velmora --sheet: the PNG could not be made.\n");
    return 1;
  }
  if (!HostReplaceFile(Path, Png, Reason)) {
    std::fprintf(stderr, "%s - %s; nothing was written.\n", TerminalText(Path).c_str(),
                 Reason.c_str());
    return 1;
  }
  return 0;
}
