// first_picture_bench.cpp - the first picture a process maps into the game palette, against the
// same picture mapped again in that process (goal: the first under 3 ms for noise)
//
//     first_picture_bench [rounds]
//
// Each round starts this program afresh, which imports a 256 x 164 truecolour BMP of noise
// (nearly every pixel a colour of its own) twice and prints both times: the search holds no
// table that fills as it goes, so the first import should cost what the second does. Printed
// are the medians of both and the median and middle half of the per-round ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "median.h"
#include "picture/import.h"
#include "support/picture_fixture.h"
#include "support/random.h"
#include "support/run.h"

namespace {
double ImportMilliseconds(const std::vector<uint8_t> &File) {
  std::vector<uint8_t> Pixels;
  PictureMapping Mapping;
  std::string Reason;
  const auto Start = std::chrono::steady_clock::now();
  if (!ImportPicture(File.data(), File.size(), 164, Pixels, Mapping, Reason)) {
    std::fprintf(stderr, "%s\n", Reason.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
      .count();
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::string(argv[1]) == "--child") {
    FixtureRandom Random(2);
    Rgb Colours(256 * 164);
    for (uint32_t &C : Colours)
      C = Random.Next() & 0xFFFFFF;
    const std::vector<uint8_t> File = BuildTruecolourBmp(256, 164, Colours, 24);
    const double First = ImportMilliseconds(File);
    const double Again = ImportMilliseconds(File);
    std::printf("%.4f %.4f\n", First, Again);
    return 0;
  }
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  std::vector<double> First, Again, Ratio;
  const ScratchDir Dir;
  const std::string Self = std::filesystem::absolute(argv[0]).string();
  for (int i = 0; i < Rounds; ++i) {
    const RunResult R = RunProgram(Self, {"--child"}, Dir.Path);
    double F = 0, A = 0;
    if (R.Status != 0 || std::sscanf(R.Stdout.c_str(), "%lf %lf", &F, &A) != 2) {
      std::fprintf(stderr, "the child failed: %s\n", R.Stderr.c_str());
      return 1;
    }
    First.push_back(F);
    Again.push_back(A);
    Ratio.push_back(F / A);
  }
  std::printf("noise, 256 x 164 24-bit BMP, %d fresh processes: first import %.2f ms, the same "
              "again %.2f ms (medians); ratio %.2f, middle half %.2f to %.2f\n",
              Rounds, Median(First), Median(Again), Median(Ratio), Median(Ratio, 0.25),
              Median(Ratio, 0.75));
  return 0;
}
