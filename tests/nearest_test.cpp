// nearest_test.cpp - the nearest palette colour of every colour of the cube
#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "picture/nearest.h"
#include "picture/palette.h"

namespace {
// Every one of the 2^24 colours against a search over all 256 entries with the same distance and
// the lowest index of equally near ones, from four threads at once as the Studio may call it.
// Red and green fixed, the part of the distance they give is the same for every blue.
TEST(NearestColour, EveryColourOfTheCubeFromSeveralThreads) {
  constexpr int Threads = 4;
  std::atomic<uint32_t> Wrong{0}, FirstWrong{UINT32_MAX};
  const auto Check = [&](uint32_t FirstRed) {
    std::array<int64_t, 256> Fixed{}, BlueWeight{};
    for (uint32_t R = FirstRed; R < 256; R += Threads)
      for (uint32_t G = 0; G < 256; ++G) {
        for (size_t i = 0; i < 256; ++i) {
          const int64_t PR = PaletteRed(static_cast<uint8_t>(i)),
                        PG = PaletteGreen(static_cast<uint8_t>(i));
          const int64_t DR = static_cast<int64_t>(R) - PR, DG = static_cast<int64_t>(G) - PG;
          Fixed[i] = (1024 + R + PR) * DR * DR + 2048 * DG * DG;
          BlueWeight[i] = 1534 - static_cast<int64_t>(R) - PR;
        }
        for (uint32_t B = 0; B < 256; ++B) {
          int64_t Best = INT64_MAX;
          size_t BestIndex = 0;
          for (size_t i = 0; i < 256; ++i) {
            const int64_t DB = static_cast<int64_t>(B) - PaletteBlue(static_cast<uint8_t>(i));
            const int64_t D = Fixed[i] + BlueWeight[i] * DB * DB;
            if (D < Best) {
              Best = D;
              BestIndex = i;
            }
          }
          const uint32_t Colour = R << 16 | G << 8 | B;
          if (NearestPaletteIndex(Colour) != BestIndex && Wrong++ == 0) FirstWrong = Colour;
        }
      }
  };
  std::vector<std::thread> Running;
  for (uint32_t t = 0; t < Threads; ++t)
    Running.emplace_back(Check, t);
  for (std::thread &T : Running)
    T.join();
  EXPECT_EQ(Wrong.load(), 0u) << "first at " << std::hex << FirstWrong.load() << ": "
                              << int{NearestPaletteIndex(FirstWrong.load())};
}
} // namespace
