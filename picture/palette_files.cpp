// palette_files.cpp - the game palette written for paint programs
#include "picture/palette_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <stb/stb_image_write.h>

#include "picture/label.h"
#include "picture/palette.h"

namespace {
// Builds the game palette as a complete file in memory, in one of four formats chosen by the file
// name's ending. PaletteFormatOf turns the name into a format, and PaletteFileBytes hands that to
// the matching builder and passes its bytes back. The builders all read GamePalette in index
// order, so a colour's place in the file is its index. TwinsOf finds repeated colours afresh at
// each call and serves the GIMP names, the swatch labels and PaletteTwinGroups alike.
std::string Lower(std::string_view Text) {
  std::string Out(Text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  for (char &c : Out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Out;
}

bool EndsWith(const std::string &Text, std::string_view End) {
  // The length is compared first, since the subtraction would wrap for a shorter text. Text must
  // be longer than End, so ".png" alone does not match.
  return Text.size() > End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// The other indexes of Index's colour, ascending; empty for a colour found once.
std::vector<int> TwinsOf(int Index) {
  // Index itself is left out: 18 gives 192, and 192 gives 18. Callers that need the whole group
  // have to add it back.
  std::vector<int> Twins;
  for (int i = 0; i < 256; ++i)
    if (i != Index &&
        GamePalette[static_cast<size_t>(i)] == GamePalette[static_cast<size_t>(Index)])
      Twins.push_back(i);
  return Twins;
}

std::string Components(int Index, const char *Between) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%u%s%u%s%u", PaletteRed(static_cast<uint8_t>(Index)), Between,
                PaletteGreen(static_cast<uint8_t>(Index)), Between,
                PaletteBlue(static_cast<uint8_t>(Index)));
  return Text;
}

std::vector<uint8_t> Gimp() {
  std::string Text = "GIMP Palette\nName: GP2\nColumns: 16\n"
                     "# The 256 colours of the GP2 game palette in index order, written by "
                     "velmora --palette.\n"
                     "# A picture for the game is stored as these indexes: paint with the index "
                     "the game's own art uses.\n"
                     "# Colours found at more than one index:";
  // Each group begins with its own lowest index, so no two are equal and only the last one gets
  // the full stop.
  for (const std::string &Group : PaletteTwinGroups())
    Text += " " + Group + (Group == PaletteTwinGroups().back() ? "." : ";");
  Text += "\n";
  for (int i = 0; i < 256; ++i) {
    char Name[64];
    std::snprintf(Name, sizeof Name, "%3u %3u %3u\tIndex %d", PaletteRed(static_cast<uint8_t>(i)),
                  PaletteGreen(static_cast<uint8_t>(i)), PaletteBlue(static_cast<uint8_t>(i)), i);
    Text += Name;
    const std::vector<int> Twins = TwinsOf(i);
    // The twins go into the string, not into Name, whose 64 bytes are meant for one entry without
    // them. Index 18 ends in " (also 192)", and the bracket is closed below only when it was
    // opened here.
    for (size_t k = 0; k < Twins.size(); ++k)
      Text += (k ? ", " : " (also ") + std::to_string(Twins[k]);
    Text += Twins.empty() ? "\n" : ")\n";
  }
  return {Text.begin(), Text.end()};
}

// Photoshop's colour table: the 256 colours as red, green and blue bytes, nothing else.
std::vector<uint8_t> Photoshop() {
  // Comes to 256 * 3 = 768 bytes, with index 18 at byte 54.
  std::vector<uint8_t> Bytes;
  for (int i = 0; i < 256; ++i)
    for (const uint8_t Component :
         {PaletteRed(static_cast<uint8_t>(i)), PaletteGreen(static_cast<uint8_t>(i)),
          PaletteBlue(static_cast<uint8_t>(i))})
      Bytes.push_back(Component);
  return Bytes;
}

// JASC's format has no comments; its lines end in CR LF, as Paint Shop Pro writes them.
std::vector<uint8_t> Jasc() {
  // The third line is the number of colours and has to match the loop below.
  std::string Text = "JASC-PAL\r\n0100\r\n256\r\n";
  for (int i = 0; i < 256; ++i)
    Text += Components(i, " ") + "\r\n";
  return {Text.begin(), Text.end()};
}

int Luma(int Index) {
  const auto I = static_cast<uint8_t>(Index);
  // Weights of 3, 6 and 1 tenths in whole numbers, giving 0 to 255. Pure green gives 153 and so
  // gets black ink in the swatch, pure red gives 76 and gets white.
  return (PaletteRed(I) * 3 + PaletteGreen(I) * 6 + PaletteBlue(I)) / 10;
}

// The callback for stb_image_write. Context is the vector given to the writer, and since bytes are
// added at its end, the file may arrive in one piece or several.
void Append(void *Context, void *Data, int Size) {
  auto *Out = static_cast<std::vector<uint8_t> *>(Context);
  const auto *Bytes = static_cast<const uint8_t *>(Data);
  Out->insert(Out->end(), Bytes, Bytes + Size);
}

// Each cell in its colour, its index in black or white, whichever stands out, and under it the
// other indexes of its colour.
int Swatch(std::vector<uint8_t> *Png) {
  constexpr int Side = PaletteSwatchSide;
  std::vector<uint8_t> Rgb(static_cast<size_t>(Side) * Side * 3);
  // The far edges are exclusive, as in LabelRect, and everything is clipped to the picture, so no
  // rectangle can write outside Rgb.
  const auto Fill = [&](int X0, int Y0, int X1, int Y1, uint32_t Colour) {
    for (int y = std::max(Y0, 0); y < std::min(Y1, Side); ++y)
      for (int x = std::max(X0, 0); x < std::min(X1, Side); ++x) {
        uint8_t *P = &Rgb[(static_cast<size_t>(y) * Side + static_cast<size_t>(x)) * 3];
        P[0] = static_cast<uint8_t>(Colour >> 16);
        P[1] = static_cast<uint8_t>(Colour >> 8);
        P[2] = static_cast<uint8_t>(Colour);
      }
  };
  for (int i = 0; i < 256; ++i) {
    // Index 18 is in column 2 of row 1, so its cell starts at (96, 48).
    const int X = i % 16 * PaletteCell, Y = i / 16 * PaletteCell;
    Fill(X, Y, X + PaletteCell, Y + PaletteCell, GamePalette[static_cast<size_t>(i)]);
    const uint32_t Ink = Luma(i) > 128 ? 0x000000 : 0xFFFFFF;
    std::vector<std::string> Lines = {std::to_string(i)};
    const std::vector<int> Twins = TwinsOf(i);
    if (Twins.size() == 1) Lines.push_back("= " + std::to_string(Twins[0]));
    // A larger group is shown as a range to save space, which reads correctly only while its
    // indexes are consecutive. Twins lacks i, hence min and max: 246 has 247 to 254 as twins and
    // still shows "= 246" and "to 254".
    if (Twins.size() > 1) {
      Lines.push_back("= " + std::to_string(std::min(i, Twins.front())));
      Lines.push_back("to " + std::to_string(std::max(i, Twins.back())));
    }
    // The text starts 3 pixels in and is at most 44 wide, so it ends inside the 48 pixel cell.
    // Three lines of 9 fit below each other as well.
    for (size_t l = 0; l < Lines.size(); ++l)
      for (const LabelRect &R : LabelRects(X + 3, Y + 3 + static_cast<int>(l) * LabelHeight,
                                           LabelFitted(Lines[l], PaletteCell - 4)))
        Fill(R.X0, R.Y0, R.X1, R.Y1, Ink);
  }
  return stbi_write_png_to_func(Append, Png, Side, Side, 3, Rgb.data(), Side * 3);
}
} // namespace

int PaletteFormatOf(std::string_view Path, PaletteFormat *Format) {
  const std::string Name = Lower(Path);
  const struct {
    const char *End;
    PaletteFormat Format;
  } Ends[] = {{".gpl", PaletteGimp},
              {".act", PalettePhotoshop},
              {".pal", PaletteJasc},
              {".png", PaletteSwatch}};
  // Format is written only on a match and keeps its old value when 0 is returned.
  for (const auto &E : Ends)
    if (EndsWith(Name, E.End)) {
      *Format = E.Format;
      return 1;
    }
  return 0;
}

std::vector<std::string> PaletteTwinGroups() {
  std::vector<std::string> Groups;
  for (int i = 0; i < 256; ++i) {
    const std::vector<int> Twins = TwinsOf(i);
    // Twins are ascending, so a first twin below i means the group was already listed at its
    // lowest index: 192 is skipped because 18 has named it.
    if (Twins.empty() || Twins.front() < i) continue;
    std::string Group = std::to_string(i);
    for (int t : Twins)
      Group += " = " + std::to_string(t);
    Groups.push_back(Group);
  }
  return Groups;
}

int PaletteFileBytes(PaletteFormat Format, std::vector<uint8_t> *Bytes, std::string *Reason) {
  // Needed before the swatch, whose writer adds to the vector instead of replacing it.
  Bytes->clear();
  switch (Format) {
  case PaletteGimp:
    *Bytes = Gimp();
    return 1;
  case PalettePhotoshop:
    *Bytes = Photoshop();
    return 1;
  case PaletteJasc:
    *Bytes = Jasc();
    return 1;
  case PaletteSwatch:
    if (Swatch(Bytes)) return 1;
    // Drops whatever the writer may have added, so that a failure leaves no partial file.
    Bytes->clear();
    *Reason = "The PNG could not be made";
    return 0;
  }
  return 0;
}
