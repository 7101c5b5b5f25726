// nearest.cpp - the game palette colour nearest to any colour, under the redmean distance
#include "picture/nearest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "picture/palette.h"

namespace {
constexpr std::array<uint8_t, 256> LowestIndexTable = [] {
  std::array<uint8_t, 256> Lowest{};
  for (size_t i = 0; i < 256; ++i) {
    size_t First = 0;
    while (GamePalette[First] != GamePalette[i])
      ++First;
    Lowest[i] = static_cast<uint8_t>(First);
  }
  return Lowest;
}();
static_assert(LowestIndexTable[192] == 18 && LowestIndexTable[255] == 31);
static_assert(LowestIndexTable[246] == 246 && LowestIndexTable[254] == 246);
static_assert(LowestIndexTable[18] == 18 && LowestIndexTable[0] == 0);

constexpr std::array<uint8_t, 256> DuplicatedTable = [] {
  std::array<uint8_t, 256> Duplicated{};
  for (int i = 0; i < 256; ++i)
    if (LowestIndexTable[static_cast<size_t>(i)] != i) {
      Duplicated[static_cast<size_t>(i)] = 1;
      Duplicated[LowestIndexTable[static_cast<size_t>(i)]] = 1;
    }
  return Duplicated;
}();

// The colour cube split into cells, for each cell the entries that can be nearest to some
// colour inside it, worked out from bounds of the distance over the cell. Cells of side 8 leave
// about 6 entries to try for a colour (32 at most). A cell's list is made when a colour first
// falls in it, from the list of the cell of twice its side around it: the nearest entry to a
// colour of the small cell is one of the large cell's too.
constexpr int LevelSides[] = {64, 32, 16, 8};
constexpr int Levels = 4;

struct Level {
  int Shift = 0; // log2 of the side
  // Per cell: where its list starts in Candidates, times 256, plus its length; 0 until made.
  std::vector<uint32_t> Cells;
  std::vector<uint8_t> Candidates;
};

uint32_t Below(int32_t X, int32_t Low, int32_t High) {
  const int32_t D = X < Low ? Low - X : X > High ? X - High : 0;
  return static_cast<uint32_t>(D * D);
}
uint32_t Farthest(int32_t X, int32_t Low, int32_t High) {
  const int32_t D = X - Low > High - X ? X - Low : High - X;
  return static_cast<uint32_t>(D * D);
}

struct Search {
  Level Table[Levels];
  std::vector<uint8_t> Everyone; // the lowest index of each colour of the palette
  Search() {
    for (int k = 0; k < Levels; ++k) {
      int Shift = 0;
      while ((1 << Shift) < LevelSides[k])
        ++Shift;
      const size_t Cells = static_cast<size_t>(1) << (3 * (8 - Shift));
      Table[k].Shift = Shift;
      Table[k].Cells.assign(Cells, 0);
    }
    for (int i = 0; i < 256; ++i)
      if (LowestIndexTable[static_cast<size_t>(i)] == i)
        Everyone.push_back(static_cast<uint8_t>(i));
  }
};

// The entries that can be nearest to a colour of the cell of level K holding Rgb, as a range of
// the level's Candidates. No cell is left without one (the entry with the least bound from
// above is always kept), nor with all 256: duplicated colours count once.
void CandidatesFor(Search &S, int K, uint32_t Rgb, const uint8_t *&First, const uint8_t *&Last) {
  Level &L = S.Table[K];
  const int Shift = L.Shift, Bits = 8 - Shift;
  const uint32_t CR = ((Rgb >> 16) & 0xFF) >> Shift, CG = ((Rgb >> 8) & 0xFF) >> Shift,
                 CB = (Rgb & 0xFF) >> Shift;
  const uint32_t Cell = (CR << Bits | CG) << Bits | CB;
  if (L.Cells[Cell] == 0) {
    const uint8_t *From = S.Everyone.data(), *To = From + S.Everyone.size();
    if (K > 0) CandidatesFor(S, K - 1, Rgb, From, To);
    const int32_t R0 = static_cast<int32_t>(CR << Shift), R1 = R0 + (1 << Shift) - 1;
    const int32_t G0 = static_cast<int32_t>(CG << Shift), G1 = G0 + (1 << Shift) - 1;
    const int32_t B0 = static_cast<int32_t>(CB << Shift), B1 = B0 + (1 << Shift) - 1;
    std::array<uint32_t, 256> Least{};
    uint32_t BestMost = UINT32_MAX;
    for (const uint8_t *P = From; P != To; ++P) {
      const int32_t R = PaletteRed(*P), G = PaletteGreen(*P), B = PaletteBlue(*P);
      // The red weight grows with the colours' red, the blue weight shrinks with it.
      Least[*P] = static_cast<uint32_t>(1024 + R0 + R) * Below(R, R0, R1) +
                  2048 * Below(G, G0, G1) + static_cast<uint32_t>(1534 - R1 - R) * Below(B, B0, B1);
      const uint32_t Most = static_cast<uint32_t>(1024 + R1 + R) * Farthest(R, R0, R1) +
                            2048 * Farthest(G, G0, G1) +
                            static_cast<uint32_t>(1534 - R0 - R) * Farthest(B, B0, B1);
      if (Most < BestMost) BestMost = Most;
    }
    // The parent's range stays valid while this level grows: each level has its own store.
    const size_t Begin = L.Candidates.size();
    for (const uint8_t *P = From; P != To; ++P)
      if (Least[*P] <= BestMost) L.Candidates.push_back(*P);
    // At most 32768 cells of 255 entries each: the start fits in 24 bits.
    L.Cells[Cell] = static_cast<uint32_t>(Begin << 8 | (L.Candidates.size() - Begin));
  }
  First = L.Candidates.data() + (L.Cells[Cell] >> 8);
  Last = First + (L.Cells[Cell] & 0xFF);
}
} // namespace

double RedmeanDistance(uint32_t Scaled) {
  return std::sqrt(static_cast<double>(Scaled) / 512.0);
}

uint8_t LowestIndexOfColour(uint8_t Index) {
  return LowestIndexTable[Index];
}

int IsDuplicatedColour(uint8_t Index) {
  return DuplicatedTable[Index];
}

uint8_t NearestPaletteIndex(uint32_t Rgb) {
  // Filled as pictures touch the cells; a picture touches a few thousand at the most.
  static Search S;
  const uint8_t *First = nullptr, *Last = nullptr;
  CandidatesFor(S, Levels - 1, Rgb & 0xFFFFFF, First, Last);
  // Distance and index in one key: the least key is the nearest entry, of equally near ones
  // the lowest index.
  uint64_t Best = UINT64_MAX;
  for (const uint8_t *P = First; P != Last; ++P)
    Best = std::min(Best, static_cast<uint64_t>(ScaledRedmean(Rgb, GamePalette[*P])) << 8 | *P);
  return static_cast<uint8_t>(Best & 0xFF);
}
