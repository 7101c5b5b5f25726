// convert_scene.h - test support: a working directory for ConvertBitmap with a test converter
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "artwork/convert.h"
#include "host/bytes.h"
#include "support/carset_fixture.h"
#include "support/fake_converter.h"
#include "support/run.h"
#include "support/step_run.h"

// A working directory for one case: the process works in it while the scene lives, with a game
// directory "gp2" holding GAMEJAMS, and the test converter records its calls into Record.
struct ConvertScene {
  ScratchDir Work, Record;
  std::string OldDir;
  InstallOptions Options; // of each Convert
  int Form = -1;          // in place of the car set's own form when not -1

  ConvertScene() {
    OldDir = std::filesystem::current_path().string();
    std::filesystem::current_path(Work.Path);
    ResetFakeConverter(Record.Path);
  }
  ~ConvertScene() {
    std::filesystem::current_path(OldDir);
    ResetFakeConverter("");
  }

  void Converter(const std::string &Name = "GP2JAM") const {
    std::filesystem::copy_file(TOOL_fake_gp2jam, Work / Name);
  }
  // The converter does not read JAM files, so each holds a few bytes only.
  void Jams(const std::string &Game = "gp2", bool LowerCase = false) const {
    const std::string Dir = Work / Game + (LowerCase ? "/gamejams" : "/GAMEJAMS");
    std::filesystem::create_directories(FsPath(Dir));
    for (const char *Name : szJams) {
      std::string File = std::string(Name) + ".JAM";
      if (LowerCase)
        for (char &c : File)
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      WriteWholeFile(Dir + "/" + File, {'J', 'A', 'M'});
    }
  }
  std::vector<uint8_t> CarSet(const CarSetRecipe &Recipe,
                              CarSetPlacement *Placement = nullptr) const {
    std::vector<uint8_t> Bytes = BuildCarSet(Recipe, Placement);
    WriteWholeFile(Work / "SET.GP2", Bytes);
    return Bytes;
  }

  struct Outcome {
    int Result;
    std::string Stderr;
  };
  Outcome Convert(int Index, const std::string &szFileName = "SET.GP2",
                  const std::string &szGame = "gp2") const {
    StepRun Step;
    Step.Options = Options;
    InstallRun &Run = Step.Start(szFileName, szGame, Form);
    testing::internal::CaptureStderr();
    const int Result = ConvertBitmap(Run, Index);
    return {Result, testing::internal::GetCapturedStderr()};
  }

  int Calls() const {
    int N = 0;
    while (std::filesystem::exists(Record / (std::to_string(N) + ".args")))
      ++N;
    return N;
  }
  std::vector<std::string> Args(int Call) const {
    std::istringstream In(Text(Call, "args"));
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(In, Line);)
      Lines.push_back(JamOfPrivateCopy(Line));
    return Lines;
  }
  std::string Text(int Call, const char *What) const {
    const std::vector<uint8_t> Bytes = ReadWholeFile(Record / (std::to_string(Call) + "." + What));
    return std::string(Bytes.begin(), Bytes.end());
  }
  std::vector<uint8_t> Bmp(int Call) const {
    return ReadWholeFile(Record / (std::to_string(Call) + ".bmp"));
  }
  std::vector<std::string> Left() const { return ListDir(Work.Path); }
};

inline std::vector<uint8_t> Slice(const std::vector<uint8_t> &Bytes, int64_t First,
                                  int64_t Length) {
  return std::vector<uint8_t>(Bytes.begin() + First, Bytes.begin() + First + Length);
}

// The pixel array of a captured BMP after checking its head for Rows rows of 256.
inline std::vector<uint8_t> PixelsOf(const std::vector<uint8_t> &Bmp, int Rows) {
  EXPECT_EQ(Bmp.size(), 1078u + 256u * static_cast<size_t>(Rows));
  if (Bmp.size() < 1078) return {};
  EXPECT_EQ(GetU32(Bmp.data() + 2), Bmp.size()); // bfSize
  EXPECT_EQ(GetI32(Bmp.data() + 18), 256);
  EXPECT_EQ(GetI32(Bmp.data() + 22), Rows);
  return std::vector<uint8_t>(Bmp.begin() + 1078, Bmp.end());
}
