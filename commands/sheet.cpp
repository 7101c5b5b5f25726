// sheet.cpp - every picture of a car set on one PNG, labelled
#include "commands/sheet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include "artwork/convert.h"
#include "carset/names.h"
#include "commands/look.h"
#include "host/replace.h"
#include "picture/bmp.h"
#include "picture/palette.h"

namespace {
constexpr int Margin = 8;
constexpr int LabelBand = 14; // above each picture
constexpr int LabelRise = 11; // from the picture's top to the label's top
constexpr int Columns = 5;
constexpr int MaxScale = 4;
static_assert(LabelRise < LabelBand && LabelBand <= Margin + LabelBand);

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

// Text in stb_easy_font's quads, each filled as the rectangle it is.
void Label(Canvas &C, int X, int Y, const std::string &Text) {
  std::vector<char> Ascii(Text.begin(), Text.end());
  Ascii.push_back(0);
  static char Vertices[64 * 1024];
  unsigned char Colour[4] = {255, 255, 255, 255};
  const int Quads = stb_easy_font_print(static_cast<float>(X), static_cast<float>(Y), Ascii.data(),
                                        Colour, Vertices, sizeof Vertices);
  constexpr size_t VertexSize = 16; // x, y, z as floats, then four colour bytes
  for (int q = 0; q < Quads; ++q) {
    float Corner[2][2];
    std::memcpy(Corner[0], Vertices + (4 * q) * VertexSize, 2 * sizeof(float));
    std::memcpy(Corner[1], Vertices + (4 * q + 2) * VertexSize, 2 * sizeof(float));
    C.Fill(static_cast<int>(Corner[0][0]), static_cast<int>(Corner[0][1]),
           static_cast<int>(Corner[1][0]), static_cast<int>(Corner[1][1]), SheetInk);
  }
}

// The label of a picture: its JAM name and, for a car, its team's name in ASCII (other
// characters as '?'), or its bytes in hex when the name is not text.
std::string LabelText(const LookCarSet &Set, int Index) {
  std::string Text = szJams[static_cast<size_t>(Index)];
  if (Index >= CarCount) return Text;
  const uint8_t *Record = DataEntry(Set.Sections.data(), TeamRecordA, Index);
  const size_t Length = static_cast<size_t>(DataSections[TeamRecordA].EntrySize);
  std::string Name;
  if (NameRecordAsText(Record, Length, &Name)) {
    Name.clear();
    for (size_t k = 0; k < Length && Record[k]; ++k)
      Name += Record[k] < 127 ? static_cast<char>(Record[k]) : '?';
  } else {
    Name = NameRecordAsHex(Record, Length);
  }
  if (!Name.empty()) Text += "  " + Name;
  // Cut to the picture's width, so that it never runs into the next label.
  std::vector<char> Ascii(Text.begin(), Text.end());
  Ascii.push_back(0);
  while (Ascii.size() > 1 && stb_easy_font_width(Ascii.data()) > BitmapWidth) {
    Ascii.pop_back();
    Ascii.back() = 0;
  }
  return Ascii.data();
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
    Label(C, P.X, P.Y - LabelRise, LabelText(Set, P.Index));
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
    const int Column = Index - HelmetIndex;
    Layout.Places.push_back({Index, Margin + Column * (BitmapWidth + Margin), Y + LabelBand});
    Tallest = std::max(Tallest, BitmapRows[Index]);
  }
  Layout.Height = Y + RowHeight(Tallest);
  return Layout;
}

int CommandSheet(int argc, char **argv) {
  LookArguments Arguments;
  if (!SplitLookArguments(argc, argv, "--sheet", {"--fix-greens", "--force"}, {"--scale"}, 2,
                          &Arguments))
    return 1;
  const std::string ScaleText = Arguments.Value("--scale", "1");
  const int Scale = ScaleText.size() == 1 ? ScaleText[0] - '0' : 0;
  if (Scale < 1 || Scale > MaxScale) {
    std::fprintf(stderr, "velmora --sheet: --scale takes a whole number from 1 to %d, not %s.\n",
                 MaxScale, ScaleText.c_str());
    return 1;
  }
  LookCarSet Set;
  if (!ReadLookCarSet(Arguments.Operands[0], Arguments.Has("--force") ? ForceDamage : RefuseDamage,
                      1, &Set))
    return 1;
  Canvas C;
  if (!DrawSheet(Set, Arguments.Has("--fix-greens"), C)) {
    std::fprintf(stderr, "%s - Error Reading Car Set File!\n", Set.Path.c_str());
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
  const std::string &Path = Arguments.Operands[1];
  std::string Reason;
  if (!HostReplaceFile(Path, Png, Reason)) {
    std::fprintf(stderr, "%s - %s; nothing was written.\n", Path.c_str(), Reason.c_str());
    return 1;
  }
  return 0;
}
