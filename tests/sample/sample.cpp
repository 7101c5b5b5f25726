// sample.cpp - the bundled sample: a synthetic car set and GP2 installation, then a full run
//
// The files made here are generated from a seed; they are not the game's own files.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/season_fixture.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora_sample <directory>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  // Made afresh at each run, so that every run starts from the same clean files.
  const fs::path Dir = fs::absolute(argv[1]);
  fs::remove_all(Dir);
  fs::create_directories(Dir / "GP2");

  std::printf("Sample in %s\n", Dir.string().c_str());
  std::printf("These are synthetic files generated from a seed, not the game's own files:\n");
  std::printf("  SAMPLE.GP2  a version 160 car set with tyres and game settings: an invented\n");
  std::printf("              season of 14 teams, their drivers and painted pictures\n");
  std::printf("  GP2/        GP2.EXE (UK), F1GSTATE.SAV and GAMEJAMS with 19 JAM files,\n");
  std::printf("              patched by the run below\n");
  std::printf("  GP2-CLEAN/  the same installation, left untouched\n");
  std::printf("  GP2JAM      the converter gp2jam, copied where velmora looks for it\n\n");

  WriteWholeFile((Dir / "SAMPLE.GP2").string(), BuildCarSet(MakeSeasonRecipe(1997, 160)));
  InstallRecipe Install;
  Install.Seed = 1997;
  BuildInstallation((Dir / "GP2").string(), Install);
  fs::copy(Dir / "GP2", Dir / "GP2-CLEAN", fs::copy_options::recursive);
  fs::copy_file(GP2JAM_BIN, Dir / "GP2JAM", fs::copy_options::overwrite_existing);

  const std::string Velmora = fs::relative(VELMORA_BIN, Dir).string();
  std::printf("Running: %s SAMPLE.GP2 GP2   (in %s)\n\n", Velmora.c_str(), Dir.string().c_str());
  std::fflush(stdout);
  const RunResult Run = RunProgram(VELMORA_BIN, {"SAMPLE.GP2", "GP2"}, Dir.string());
  std::fputs(Run.Stderr.c_str(), stdout);
  std::printf("velmora ended with status %d\n\n", Run.Status);
  std::printf("To try the options on clean files, in %s:\n", Dir.string().c_str());
  std::printf("  rm -rf TRY && cp -r GP2-CLEAN TRY && %s SAMPLE.GP2 TRY -C -H -F\n",
              Velmora.c_str());
  std::printf("Building the sample target again makes every file afresh.\n");
  return Run.Status == 0 ? 0 : 1;
}
