// dither.cpp - Floyd-Steinberg error diffusion into the game palette, under the redmean distance
#include "picture/dither.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "picture/nearest.h"
#include "picture/palette.h"

namespace {
constexpr int Width = 256;
using IndexSet = std::array<uint64_t, 4>;

int Inside(const ColourLimit &L, int Row, int Col) {
  return Row >= L.Y && Row < L.Y + L.Height && Col >= L.X && Col < L.X + L.Width;
}

// The entries of Set, lowest first.
std::vector<uint8_t> Members(const IndexSet &Set) {
  std::vector<uint8_t> List;
  for (int i = 0; i < 256; ++i)
    if (Set[static_cast<size_t>(i) / 64] >> (i % 64) & 1) List.push_back(static_cast<uint8_t>(i));
  return List;
}

// The nearest of the allowed entries, of equally near ones the lowest index.
uint8_t NearestOf(uint32_t Rgb, const std::vector<uint8_t> &Allowed) {
  uint64_t Best = UINT64_MAX;
  for (uint8_t P : Allowed)
    Best = std::min(Best, static_cast<uint64_t>(ScaledRedmean(Rgb, GamePalette[P])) << 8 | P);
  return static_cast<uint8_t>(Best & 0xFF);
}

int32_t Clamped(int32_t V) {
  return V < 0 ? 0 : V > 255 ? 255 : V;
}
// An error kept in sixteenths, rounded to the nearest whole.
int32_t Sixteenths(int32_t E) {
  return E >= 0 ? (E + 8) / 16 : -((-E + 8) / 16);
}
} // namespace

void DitherToPalette(const uint32_t *Colours, const int16_t *Fixed, int Rows,
                     const std::vector<ColourLimit> &Limits, uint8_t *Indexes) {
  const size_t Count = static_cast<size_t>(Width) * static_cast<size_t>(Rows);
  // Which colours each limited rectangle holds when every pixel is mapped by itself.
  std::vector<IndexSet> Held(Limits.size(), IndexSet{});
  for (size_t t = 0; t < Limits.size(); ++t) {
    const ColourLimit &L = Limits[t];
    for (int Row = std::max(L.Y, 0); Row < std::min(L.Y + L.Height, Rows); ++Row)
      for (int Col = std::max(L.X, 0); Col < std::min(L.X + L.Width, Width); ++Col) {
        const size_t At = static_cast<size_t>(Row) * Width + static_cast<size_t>(Col);
        const uint8_t Index =
            Fixed[At] >= 0 ? static_cast<uint8_t>(Fixed[At]) : NearestPaletteIndex(Colours[At]);
        Held[t][Index / 64] |= uint64_t{1} << (Index % 64);
      }
  }
  // Each pixel's group: the colours all rectangles over it share, as a list; -1 when none is
  // over it. Pixels under the same rectangles share a group.
  std::vector<IndexSet> GroupSets;
  std::vector<std::vector<uint8_t>> Groups;
  std::vector<int> GroupOf(Count, -1);
  size_t Last = 0;
  for (int Row = 0; Row < Rows && !Limits.empty(); ++Row)
    for (int Col = 0; Col < Width; ++Col) {
      IndexSet Set;
      Set.fill(~uint64_t{0});
      int Under = 0;
      for (size_t t = 0; t < Limits.size(); ++t)
        if (Inside(Limits[t], Row, Col)) {
          Under = 1;
          for (size_t w = 0; w < 4; ++w)
            Set[w] &= Held[t][w];
        }
      if (!Under) continue;
      // Neighbours mostly lie under the same rectangles.
      size_t g = Last < GroupSets.size() && GroupSets[Last] == Set ? Last : 0;
      while (g < GroupSets.size() && GroupSets[g] != Set)
        ++g;
      Last = g;
      if (g == GroupSets.size()) {
        GroupSets.push_back(Set);
        Groups.push_back(Members(Set));
      }
      GroupOf[static_cast<size_t>(Row) * Width + static_cast<size_t>(Col)] = static_cast<int>(g);
    }

  // The errors waiting for this row and the next, per channel, in sixteenths; one spare
  // column at each side so that the edges need no test.
  std::vector<std::array<int32_t, 3>> Here(Width + 2), Next(Width + 2);
  for (int Row = 0; Row < Rows; ++Row) {
    const int Forward = Row % 2 == 0;
    const int Step = Forward ? 1 : -1;
    for (int k = 0; k < Width; ++k) {
      const int Col = Forward ? k : Width - 1 - k;
      const size_t At = static_cast<size_t>(Row) * Width + static_cast<size_t>(Col);
      std::array<int32_t, 3> &Error = Here[static_cast<size_t>(Col + 1)];
      if (Fixed[At] >= 0) {
        Indexes[At] = static_cast<uint8_t>(Fixed[At]);
        Error = {0, 0, 0};
        continue;
      }
      const uint32_t C = Colours[At];
      const int32_t Wanted[3] = {
          Clamped(static_cast<int32_t>(C >> 16 & 0xFF) + Sixteenths(Error[0])),
          Clamped(static_cast<int32_t>(C >> 8 & 0xFF) + Sixteenths(Error[1])),
          Clamped(static_cast<int32_t>(C & 0xFF) + Sixteenths(Error[2]))};
      Error = {0, 0, 0};
      const uint32_t Rgb = static_cast<uint32_t>(Wanted[0]) << 16 |
                           static_cast<uint32_t>(Wanted[1]) << 8 | static_cast<uint32_t>(Wanted[2]);
      const int Group = GroupOf[At];
      const uint8_t Index =
          Group < 0 ? NearestPaletteIndex(Rgb) : NearestOf(Rgb, Groups[static_cast<size_t>(Group)]);
      Indexes[At] = Index;
      const int32_t Got[3] = {PaletteRed(Index), PaletteGreen(Index), PaletteBlue(Index)};
      const size_t Ahead = static_cast<size_t>(Col + 1 + Step),
                   Behind = static_cast<size_t>(Col + 1 - Step);
      for (size_t c = 0; c < 3; ++c) {
        const int32_t E = Wanted[c] - Got[c];
        if (Col + Step >= 0 && Col + Step < Width) Here[Ahead][c] += 7 * E;
        Next[Behind][c] += 3 * E;
        Next[static_cast<size_t>(Col + 1)][c] += 5 * E;
        Next[Ahead][c] += E;
      }
    }
    Here.swap(Next);
    std::fill(Next.begin(), Next.end(), std::array<int32_t, 3>{0, 0, 0});
    // What fell into the spare columns is lost at the edge.
    Here.front() = Here.back() = {0, 0, 0};
  }
}
