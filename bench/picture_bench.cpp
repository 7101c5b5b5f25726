// picture_bench.cpp - a 256 x 164 truecolour picture into the game palette (goal: under 2 ms)
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

#include "picture/import.h"
#include "picture/palette.h"
#include "support/picture_fixture.h"
#include "support/random.h"

namespace {
// A painted car: palette colours in runs, their edges smoothed as a paint program's brush and
// scaling leave them, and a little noise: some thousands of distinct colours.
Rgb PaintedCar() {
  FixtureRandom Random(1);
  Rgb Colours(256 * 164);
  uint32_t Colour = 0;
  for (size_t i = 0; i < Colours.size(); ++i) {
    if (i % 16 == 0) Colour = GamePalette[Random.Next() % 240];
    const auto Channel = [&](int Shift) {
      const int V = static_cast<int>((Colour >> Shift) & 0xFF) + Random.Between(-3, 3);
      return static_cast<uint32_t>(V < 0 ? 0 : V > 255 ? 255 : V);
    };
    Colours[i] = Channel(16) << 16 | Channel(8) << 8 | Channel(0);
  }
  return Colours;
}

// Noise: nearly every pixel a colour of its own, all over the colour cube; the worst case.
Rgb Noise() {
  FixtureRandom Random(2);
  Rgb Colours(256 * 164);
  for (uint32_t &C : Colours)
    C = Random.Next() & 0xFFFFFF;
  return Colours;
}

void Import(benchmark::State &State, const std::vector<uint8_t> &File) {
  std::vector<uint8_t> Pixels;
  PictureMapping Mapping;
  std::string Reason;
  for (auto _ : State) {
    if (!ImportPicture(File.data(), File.size(), 164, Pixels, Mapping, Reason))
      State.SkipWithError(Reason.c_str());
    benchmark::DoNotOptimize(Pixels.data());
  }
}

// The mapping alone, from decoded red, green and blue bytes.
void Map(benchmark::State &State, const Rgb &Colours) {
  std::vector<uint8_t> Bytes;
  for (uint32_t C : Colours)
    Bytes.insert(Bytes.end(), {static_cast<uint8_t>(C >> 16), static_cast<uint8_t>(C >> 8),
                               static_cast<uint8_t>(C)});
  std::vector<uint8_t> Indexes(Colours.size());
  PictureMapping Mapping;
  for (auto _ : State) {
    MapColours(Bytes.data(), Colours.size(), Indexes.data(), Mapping);
    benchmark::DoNotOptimize(Indexes.data());
  }
}

void BM_MapPaintedCar(benchmark::State &State) {
  Map(State, PaintedCar());
}
BENCHMARK(BM_MapPaintedCar)->Unit(benchmark::kMillisecond);

void BM_MapNoise(benchmark::State &State) {
  Map(State, Noise());
}
BENCHMARK(BM_MapNoise)->Unit(benchmark::kMillisecond);

// Decoding and mapping, from the file's bytes.
void BM_PaintedCar24BitBmp(benchmark::State &State) {
  Import(State, BuildTruecolourBmp(256, 164, PaintedCar(), 24));
}
BENCHMARK(BM_PaintedCar24BitBmp)->Unit(benchmark::kMillisecond);

void BM_PaintedCarPng(benchmark::State &State) {
  Import(State, BuildPng(256, 164, PaintedCar(), 3));
}
BENCHMARK(BM_PaintedCarPng)->Unit(benchmark::kMillisecond);

void BM_Noise24BitBmp(benchmark::State &State) {
  Import(State, BuildTruecolourBmp(256, 164, Noise(), 24));
}
BENCHMARK(BM_Noise24BitBmp)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
  // The first picture of a process, before any page of the search's table is in memory (see
  // first_picture_bench for it in fresh processes).
  struct First {
    const char *Name;
    Rgb Colours;
  };
  for (const First &F : {First{"painted car", PaintedCar()}, First{"noise", Noise()}}) {
    const std::vector<uint8_t> File = BuildTruecolourBmp(256, 164, F.Colours, 24);
    std::vector<uint8_t> Pixels;
    PictureMapping Mapping;
    std::string Reason;
    const auto Start = std::chrono::steady_clock::now();
    ImportPicture(File.data(), File.size(), 164, Pixels, Mapping, Reason);
    const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
    std::printf("first picture of the process, %s (24-bit BMP): %.2f ms\n", F.Name, Took.count());
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
