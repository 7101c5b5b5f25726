// shade.cpp - the darker colours of a texture's local palette tables 1 to 3
#include "converter/shade.h"

#include <array>
#include <cstddef>

#include "picture/palette.h"

namespace {
// The whole-number square root, by bisection: usable at compile time.
constexpr int IntegerSqrt(int Value) {
  int Low = 0, High = 1 << 9; // 3 x 255² lies below 512²
  while (High - Low > 1) {
    const int Mid = (Low + High) / 2;
    if (Mid * Mid <= Value)
      Low = Mid;
    else
      High = Mid;
  }
  return Low;
}

constexpr uint8_t ComputeShade(uint8_t Index, int Step) {
  const int Red = PaletteRed(Index) - 5 * Step;
  const int Green = PaletteGreen(Index) - 5 * Step;
  const int Blue = PaletteBlue(Index) - 5 * Step;
  if (Red < 0 || Green < 0 || Blue < 0) return Index;
  int Best = 0;
  // The integer part of the distance decides, so two colours at 4.1 and 4.9 tie. A candidate
  // is nearer in whole numbers exactly when its squared distance lies below the square of the
  // best whole distance so far; only a new best needs its root.
  int BestRoot = -1;
  for (int Candidate = 0; Candidate < 192; ++Candidate) {
    const uint32_t Colour = GamePalette[static_cast<size_t>(Candidate)];
    const int DRed = static_cast<int>(Colour >> 16) - Red;
    const int DGreen = static_cast<int>((Colour >> 8) & 0xFF) - Green;
    const int DBlue = static_cast<int>(Colour & 0xFF) - Blue;
    const int Squared = DRed * DRed + DGreen * DGreen + DBlue * DBlue;
    if (BestRoot < 0 || Squared < BestRoot * BestRoot) {
      Best = Candidate;
      BestRoot = IntegerSqrt(Squared);
    }
  }
  return static_cast<uint8_t>(Best);
}

// 256 colours x 3 steps, worked out by the compiler from the constant palette.
constexpr std::array<std::array<uint8_t, 3>, 256> ShadeTable = [] {
  std::array<std::array<uint8_t, 3>, 256> Table{};
  for (int i = 0; i < 256; ++i)
    for (int s = 1; s <= 3; ++s)
      Table[static_cast<size_t>(i)][static_cast<size_t>(s - 1)] =
          ComputeShade(static_cast<uint8_t>(i), s);
  return Table;
}();
} // namespace

uint8_t DarkerShade(uint8_t Index, int Step) {
  return ShadeTable[Index][static_cast<size_t>(Step - 1)];
}
