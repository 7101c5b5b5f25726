// random.h - test support: the small deterministic generator behind every fixture
#pragma once

#include <cstddef>
#include <cstdint>

struct FixtureRandom {
  uint64_t State;
  explicit FixtureRandom(uint64_t Seed) : State(0x9E3779B97F4A7C15ull ^ Seed) {}
  uint32_t Next();
  // Uniform in Low..High, both included.
  int Between(int Low, int High);
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }
  void Fill(uint8_t *Data, size_t Count);
};
