// shade.cpp - the darker colours of a texture's local palette tables 1 to 3
#include "converter/shade.h"

#include <array>
#include <cmath>
#include <limits>

#include "picture/palette.h"

static int IntegerSqrt(int Value) {
  int Root = static_cast<int>(std::sqrt(static_cast<double>(Value)));
  while (Root * Root > Value)
    --Root;
  while ((Root + 1) * (Root + 1) <= Value)
    ++Root;
  return Root;
}

static uint8_t ComputeShade(uint8_t Index, int Step) {
  const int Red = PaletteRed(Index) - 5 * Step;
  const int Green = PaletteGreen(Index) - 5 * Step;
  const int Blue = PaletteBlue(Index) - 5 * Step;
  if (Red < 0 || Green < 0 || Blue < 0) return Index;
  int Best = 0;
  int BestDistance = std::numeric_limits<int>::max();
  for (int Candidate = 0; Candidate < 192; ++Candidate) {
    const uint8_t C = static_cast<uint8_t>(Candidate);
    const int DRed = PaletteRed(C) - Red;
    const int DGreen = PaletteGreen(C) - Green;
    const int DBlue = PaletteBlue(C) - Blue;
    // The integer part decides, so two colours at 4.1 and 4.9 tie.
    const int Distance = IntegerSqrt(DRed * DRed + DGreen * DGreen + DBlue * DBlue);
    if (Distance < BestDistance) {
      Best = Candidate;
      BestDistance = Distance;
    }
  }
  return static_cast<uint8_t>(Best);
}

uint8_t DarkerShade(uint8_t Index, int Step) {
  // 256 colours x 3 steps: worked out once, then every texture only looks them up.
  static const std::array<std::array<uint8_t, 3>, 256> Table = [] {
    std::array<std::array<uint8_t, 3>, 256> T{};
    for (int i = 0; i < 256; ++i)
      for (int s = 1; s <= 3; ++s)
        T[static_cast<size_t>(i)][static_cast<size_t>(s - 1)] =
            ComputeShade(static_cast<uint8_t>(i), s);
    return T;
  }();
  return Table[Index][static_cast<size_t>(Step - 1)];
}
