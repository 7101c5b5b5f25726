// pack_bench.cpp - velmora --pack as a whole process, as a modder runs it, on an extracted
// version 160 car set with tyres and settings (goal: under 30 ms): over SOURCE.GP2, fresh
// without it, and over SOURCE.GP2 with every picture saved again as a truecolour PNG.
#include <benchmark/benchmark.h>
#include <filesystem>

#include "artwork/convert.h"
#include "picture/import.h"
#include "support/look.h"
#include "support/picture_fixture.h"
#include "support/run.h"
#include "support/season_fixture.h"

#include "studio/api.h"
#include "studio/routes.h"
#include "studio/state.h"

namespace {
void BM_PackProcess(benchmark::State &State) {
  const bool Fresh = State.range(0) == 1, Png = State.range(0) == 2;
  CarSetRecipe Recipe = MakeCarSetRecipe(1998, 160);
  // Names as text that a fresh car set takes too.
  for (int i = 0; i < 20; ++i) {
    SetName(Recipe.Data.TeamRecordA[i], "Team " + std::to_string(i));
    SetName(Recipe.Data.TeamRecordB[i], "Engine " + std::to_string(i));
  }
  for (int j = 0; j < 40; ++j)
    SetName(Recipe.Data.Drivers[j], "Driver " + std::to_string(j));
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(Recipe));
  const RunResult Extract = RunProgram(VELMORA_BIN, {"--extract", "SET.GP2", "x"}, Dir.Path);
  if (Extract.Status != 0) State.SkipWithError(Extract.Stderr.c_str());
  if (Fresh) std::filesystem::remove(Dir / "x/SOURCE.GP2");
  for (int Index = 0; Png && Index < 19; ++Index) {
    const std::string Name = Dir / ("x/" + std::string(szJams[static_cast<size_t>(Index)]));
    const std::vector<uint8_t> Bmp = ReadWholeFile(Name + ".BMP");
    std::vector<uint8_t> Pixels;
    PictureMapping Mapping;
    std::string Reason;
    const int Rows = static_cast<int>((Bmp.size() - 1078) / 256);
    ImportPicture(Bmp.data(), Bmp.size(), Rows, Pixels, Mapping, Reason);
    std::filesystem::remove(Name + ".BMP");
    WriteWholeFile(Name + ".PNG", BuildPng(256, Rows, ColoursOf(Pixels), 3));
  }
  for (auto _ : State) {
    const RunResult R = RunProgram(VELMORA_BIN, {"--pack", "x", "OUT.GP2", "--force"}, Dir.Path);
    if (R.Status != 0) State.SkipWithError(R.Stderr.c_str());
  }
  State.SetLabel(Fresh ? "fresh" : Png ? "PNG pictures over SOURCE.GP2" : "over SOURCE.GP2");
}
BENCHMARK(BM_PackProcess)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One edit (driver 0's name) to the sample's car set: saved by the Studio in its process, and
// by --pack of the extracted folder with the same edit in its CARSET.TOML (goal: the Save at
// most 1.1 times the pack).
void BM_EditSaved(benchmark::State &State) {
  const bool Studio = State.range(0) == 0;
  ScratchDir Dir;
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeSeasonRecipe(1997, 160)));
  StudioState S;
  StudioConfig Config;
  Config.Folders = {Dir.Path};
  std::string Error;
  if (!StudioPrepare(Config, S, Error)) State.SkipWithError(Error.c_str());
  const StudioJson Request = {{"path", Dir / "SET.GP2"},
                              {"out", Dir / "OUT.GP2"},
                              {"overwrite", true},
                              {"edits", {{"Drivers[0].Name", "Ilka Varno"}}}};
  if (!Studio) {
    if (RunProgram(VELMORA_BIN, {"--extract", "SET.GP2", "x"}, Dir.Path).Status != 0)
      State.SkipWithError("the car set was not extracted");
    const std::vector<uint8_t> Toml = ReadWholeFile(Dir / "x/CARSET.TOML");
    std::string Text(Toml.begin(), Toml.end());
    const size_t Driver = Text.find("Name = ", Text.find("[[Drivers]]"));
    Text.replace(Driver, Text.find('\n', Driver) - Driver, "Name = 'Ilka Varno'");
    WriteWholeFile(Dir / "x/CARSET.TOML", std::vector<uint8_t>(Text.begin(), Text.end()));
  }
  for (auto _ : State) {
    if (Studio) {
      const StudioAnswer A = StudioSave(S, Request);
      if (A.Status != 200) State.SkipWithError(A.Body.c_str());
    } else {
      const RunResult R = RunProgram(VELMORA_BIN, {"--pack", "x", "OUT.GP2", "--force"}, Dir.Path);
      if (R.Status != 0) State.SkipWithError(R.Stderr.c_str());
    }
  }
  State.SetLabel(Studio ? "the Studio's Save, in its process" : "velmora --pack, a process");
}
BENCHMARK(BM_EditSaved)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
