// random.cpp - test support: the fixtures' generator
#include "support/random.h"

uint32_t FixtureRandom::Next() {
  // splitmix64
  uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
  Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
  Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((Z ^ (Z >> 31)) >> 16);
}

int FixtureRandom::Between(int Low, int High) {
  return Low + static_cast<int>(Next() % static_cast<uint32_t>(High - Low + 1));
}

void FixtureRandom::Fill(uint8_t *Data, size_t Count) {
  // Four bytes a step: installations run to megabytes.
  for (size_t i = 0; i < Count; i += 4) {
    const uint32_t v = Next();
    for (size_t k = 0; k < 4 && i + k < Count; ++k)
      Data[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
}
