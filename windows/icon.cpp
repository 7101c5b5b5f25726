// icon.cpp - draws the programs' icon and writes it as a Windows .ico file: a white V over a
// racing-green tile, above a chequered strip, at each size Windows shows. Built and run for the
// build machine while the Windows programs are cross-built, so the icon is made, never stored.
//   icon <output.ico>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "host/bytes.h"

namespace {

constexpr int Sizes[] = {16, 24, 32, 48, 64};
constexpr int Samples = 4; // per side of a pixel, for smooth edges
constexpr size_t DirHead = 6, DirEntry = 16, InfoHead = 40;

struct Rgba {
  double R = 0, G = 0, B = 0, A = 0;
};

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
double Segment(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// The drawing at a point of the unit square, y downwards.
Rgba Paint(double x, double y) {
  // A tile with rounded corners.
  constexpr double Radius = 0.2;
  const double cx = x < Radius ? Radius : (x > 1 - Radius ? 1 - Radius : x);
  const double cy = y < Radius ? Radius : (y > 1 - Radius ? 1 - Radius : y);
  if (std::hypot(x - cx, y - cy) > Radius) return {};
  // The chequered strip: three rows of eight.
  if (y >= 0.70 && y < 0.91) {
    const int Column = static_cast<int>(x * 8), Row = static_cast<int>((y - 0.70) / 0.07);
    return (Column + Row) % 2 ? Rgba{0.05, 0.05, 0.05, 1} : Rgba{0.97, 0.97, 0.97, 1};
  }
  // The V, white with a red rim.
  const double V =
      std::fmin(Segment(x, y, 0.20, 0.14, 0.50, 0.60), Segment(x, y, 0.80, 0.14, 0.50, 0.60));
  if (V < 0.075) return {1, 1, 1, 1};
  if (V < 0.115) return {0.85, 0.08, 0.10, 1};
  // Racing green, lighter at the top.
  return {0.02, 0.30 + 0.18 * (1 - y), 0.16 + 0.08 * (1 - y), 1};
}

// One image of the icon: its information head, the pixels bottom row first (blue, green, red,
// alpha), and the mask of transparent pixels that old Windows versions read.
std::vector<uint8_t> Image(int Size) {
  const size_t MaskRow = (static_cast<size_t>(Size) + 31) / 32 * 4;
  std::vector<uint8_t> Out(InfoHead + static_cast<size_t>(Size) * Size * 4 + MaskRow * Size, 0);
  PutU32(&Out[0], InfoHead);
  PutU32(&Out[4], static_cast<uint32_t>(Size));
  PutU32(&Out[8], static_cast<uint32_t>(Size * 2)); // the pixels and the mask
  PutU16(&Out[12], 1);
  PutU16(&Out[14], 32);
  PutU32(&Out[20], static_cast<uint32_t>(Out.size() - InfoHead));
  uint8_t *Pixels = &Out[InfoHead];
  uint8_t *Mask = Pixels + static_cast<size_t>(Size) * Size * 4;
  for (int Row = 0; Row < Size; ++Row)
    for (int Column = 0; Column < Size; ++Column) {
      Rgba Sum;
      for (int sy = 0; sy < Samples; ++sy)
        for (int sx = 0; sx < Samples; ++sx) {
          const Rgba C =
              Paint((Column + (sx + 0.5) / Samples) / Size, (Row + (sy + 0.5) / Samples) / Size);
          Sum = {Sum.R + C.R * C.A, Sum.G + C.G * C.A, Sum.B + C.B * C.A, Sum.A + C.A};
        }
      const size_t Line = static_cast<size_t>(Size - 1 - Row); // bottom-up
      uint8_t *P = Pixels + (Line * Size + Column) * 4;
      const auto Byte = [](double v) { return static_cast<uint8_t>(std::lround(v * 255)); };
      if (Sum.A > 0) {
        P[0] = Byte(Sum.B / Sum.A);
        P[1] = Byte(Sum.G / Sum.A);
        P[2] = Byte(Sum.R / Sum.A);
      }
      P[3] = Byte(Sum.A / (Samples * Samples));
      if (P[3] == 0)
        Mask[Line * MaskRow + Column / 8] |= static_cast<uint8_t>(0x80 >> (Column % 8));
    }
  return Out;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icon <output.ico>\n");
    return 1;
  }
  constexpr size_t Count = sizeof Sizes / sizeof Sizes[0];
  std::vector<uint8_t> File(DirHead + Count * DirEntry, 0);
  PutU16(&File[2], 1); // an icon, not a cursor
  PutU16(&File[4], static_cast<uint16_t>(Count));
  for (size_t i = 0; i < Count; ++i) {
    const std::vector<uint8_t> One = Image(Sizes[i]);
    uint8_t *Entry = &File[DirHead + i * DirEntry];
    Entry[0] = Entry[1] = static_cast<uint8_t>(Sizes[i]);
    PutU16(Entry + 4, 1);
    PutU16(Entry + 6, 32);
    PutU32(Entry + 8, static_cast<uint32_t>(One.size()));
    PutU32(Entry + 12, static_cast<uint32_t>(File.size()));
    File.insert(File.end(), One.begin(), One.end());
  }
  std::ofstream Out(argv[1], std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char *>(File.data()), static_cast<std::streamsize>(File.size()));
  Out.close();
  if (!Out) {
    std::fprintf(stderr, "icon: could not write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
