// nearest.cpp - the game palette colour nearest to any colour, under the redmean distance
#include "picture/nearest.h"

#include <algorithm>
#include <array>
#include <cmath>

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

// The colour cube split into cells of side 8, for each cell the entries that can be nearest to
// some colour inside it: about 6 to try for a colour, 32 at most. Worked out by the compiler,
// so the search holds no state and serves any number of threads. A cell's entries come from
// those of the cell of twice its side around it (the nearest entry to a colour of the small
// cell is one of the large cell's too), eight children at a time: an entry stays when the
// least distance to it from the cell is at most the least of the entries' greatest distances.
constexpr int CellShift = 3, CellBits = 8 - CellShift;
constexpr size_t CellCount = size_t{1} << (3 * CellBits);
// The entries of all cells together, as the search below finds them for this palette.
constexpr size_t CandidateCount = 196661;

struct Channels {
  int32_t R[256], G[256], B[256];
};
constexpr Channels PaletteChannels = [] {
  Channels C{};
  for (int i = 0; i < 256; ++i) {
    C.R[i] = PaletteRed(static_cast<uint8_t>(i));
    C.G[i] = PaletteGreen(static_cast<uint8_t>(i));
    C.B[i] = PaletteBlue(static_cast<uint8_t>(i));
  }
  return C;
}();

struct Entries {
  uint8_t Index[256];
  int Count;
};

struct CandidateTable {
  // Per cell, red the slowest: where its entries start in Candidates, times 256, plus their
  // count (at most 255: duplicated colours count once).
  uint32_t Cells[CellCount];
  uint8_t Candidates[CandidateCount];
  size_t Size;
};

constexpr int32_t Squared(int32_t D) {
  return D * D;
}

// The cell of side 2 Half at R0, G0, B0, whose entries are From, into its eight children.
// Distances are bounded per axis, the weights by the reds at the ends of the cell: the red
// weight grows with the colours' red, the blue weight shrinks with it.
constexpr void SplitCell(CandidateTable &T, const Entries &From, int32_t R0, int32_t G0, int32_t B0,
                         int32_t Half) {
  uint32_t LeastMost[8] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX,
                           UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
  for (int i = 0; i < From.Count; ++i) {
    const uint8_t P = From.Index[i];
    const int32_t R = PaletteChannels.R[P], G = PaletteChannels.G[P], B = PaletteChannels.B[P];
    int32_t FR[2], FG[2], FB[2]; // the farthest, squared, for the low and the high half
    for (int h = 0; h < 2; ++h) {
      const int32_t Lo = h * Half, Hi = Lo + Half - 1;
      FR[h] = Squared(R - R0 - Lo > R0 + Hi - R ? R - R0 - Lo : R0 + Hi - R);
      FG[h] = Squared(G - G0 - Lo > G0 + Hi - G ? G - G0 - Lo : G0 + Hi - G);
      FB[h] = Squared(B - B0 - Lo > B0 + Hi - B ? B - B0 - Lo : B0 + Hi - B);
    }
    for (int k = 0; k < 8; ++k) {
      const int HR = k >> 2, HG = (k >> 1) & 1, HB = k & 1;
      const int32_t CR0 = R0 + HR * Half, CR1 = CR0 + Half - 1;
      const uint32_t Most = static_cast<uint32_t>((1024 + CR1 + R) * FR[HR] + 2048 * FG[HG] +
                                                  (1534 - CR0 - R) * FB[HB]);
      if (Most < LeastMost[k]) LeastMost[k] = Most;
    }
  }
  Entries Child[8];
  for (Entries &C : Child)
    C.Count = 0;
  for (int i = 0; i < From.Count; ++i) {
    const uint8_t P = From.Index[i];
    const int32_t R = PaletteChannels.R[P], G = PaletteChannels.G[P], B = PaletteChannels.B[P];
    int32_t LR[2], LG[2], LB[2]; // the nearest, squared
    for (int h = 0; h < 2; ++h) {
      const int32_t Lo = R0 + h * Half, Hi = Lo + Half - 1;
      const int32_t GLo = G0 + h * Half, GHi = GLo + Half - 1;
      const int32_t BLo = B0 + h * Half, BHi = BLo + Half - 1;
      LR[h] = Squared(R < Lo ? Lo - R : R > Hi ? R - Hi : 0);
      LG[h] = Squared(G < GLo ? GLo - G : G > GHi ? G - GHi : 0);
      LB[h] = Squared(B < BLo ? BLo - B : B > BHi ? B - BHi : 0);
    }
    for (int k = 0; k < 8; ++k) {
      const int HR = k >> 2, HG = (k >> 1) & 1, HB = k & 1;
      const int32_t CR0 = R0 + HR * Half, CR1 = CR0 + Half - 1;
      const uint32_t Least = static_cast<uint32_t>((1024 + CR0 + R) * LR[HR] + 2048 * LG[HG] +
                                                   (1534 - CR1 - R) * LB[HB]);
      if (Least <= LeastMost[k]) Child[k].Index[Child[k].Count++] = P;
    }
  }
  for (int k = 0; k < 8; ++k) {
    const int32_t CR0 = R0 + (k >> 2) * Half, CG0 = G0 + ((k >> 1) & 1) * Half,
                  CB0 = B0 + (k & 1) * Half;
    if (Half > (1 << CellShift)) {
      SplitCell(T, Child[k], CR0, CG0, CB0, Half / 2);
      continue;
    }
    const size_t Cell =
        (static_cast<size_t>(CR0 >> CellShift) << CellBits | static_cast<size_t>(CG0 >> CellShift))
            << CellBits |
        static_cast<size_t>(CB0 >> CellShift);
    T.Cells[Cell] = static_cast<uint32_t>(T.Size << 8 | static_cast<size_t>(Child[k].Count));
    for (int i = 0; i < Child[k].Count; ++i)
      T.Candidates[T.Size++] = Child[k].Index[i];
  }
}

constexpr CandidateTable BuildCandidates() {
  CandidateTable T{};
  Entries Everyone{}; // the lowest index of each colour of the palette
  for (int i = 0; i < 256; ++i)
    if (LowestIndexTable[static_cast<size_t>(i)] == i)
      Everyone.Index[Everyone.Count++] = static_cast<uint8_t>(i);
  SplitCell(T, Everyone, 0, 0, 0, 128);
  return T;
}

constexpr CandidateTable Candidates = BuildCandidates();
static_assert(Candidates.Size == CandidateCount);
// The start of a cell's entries fits in 24 bits.
static_assert(CandidateCount < size_t{1} << 24);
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
  const uint32_t Cell =
      Candidates.Cells[((Rgb >> 19) & 31) << 10 | ((Rgb >> 11) & 31) << 5 | ((Rgb >> 3) & 31)];
  const uint8_t *First = Candidates.Candidates + (Cell >> 8), *Last = First + (Cell & 0xFF);
  // Distance and index in one key: the least key is the nearest entry, of equally near ones
  // the lowest index.
  uint64_t Best = UINT64_MAX;
  for (const uint8_t *P = First; P != Last; ++P)
    Best = std::min(Best, static_cast<uint64_t>(ScaledRedmean(Rgb, GamePalette[*P])) << 8 | *P);
  return static_cast<uint8_t>(Best & 0xFF);
}
