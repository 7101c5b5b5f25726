// car_files.h - test support: a car JAM and a BMP that fits it, for running gp2jam on
#pragma once

#include <filesystem>
#include <gtest/gtest.h>

#include "converter/gp2jam.h"
#include "support/jam_fixture.h"
#include "support/random.h"
#include "support/run.h"

// A scratch directory with a car JAM under GAMEJAMS and a car BMP whose colours fit it.
struct CarFiles {
  ScratchDir Dir;
  std::vector<uint8_t> Jam = BuildGameJam(0, 21);
  std::vector<uint8_t> Pixels;
  std::vector<uint8_t> Bmp;
  std::string JamPath = Dir / "GAMEJAMS/WILLIAMS.JAM";
  std::string BmpPath = Dir / "WILLIAMS.BMP";
  CarFiles() {
    std::filesystem::create_directory(Dir / "GAMEJAMS");
    FixtureRandom Random(4);
    Pixels.resize(256 * 164);
    for (uint8_t &Pixel : Pixels)
      Pixel = static_cast<uint8_t>(Random.Next() % 180);
    Bmp = BuildBmp(256, 164, Pixels);
    WriteWholeFile(JamPath, Jam);
    WriteWholeFile(BmpPath, Bmp);
  }
  std::vector<uint8_t> Converted() const {
    std::vector<uint8_t> Out = Jam;
    ConvertError Error;
    EXPECT_EQ(ConvertBmpIntoJam(Out, Bmp, Error), 1) << Error.Reason;
    return Out;
  }
  RunResult Run(const std::vector<std::string> &Args) const {
    return RunProgram(GP2JAM_BIN, Args, Dir.Path);
  }
};
