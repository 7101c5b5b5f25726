// sample.cpp - the bundled sample: a synthetic car set and GP2 installation, then a full run
//
// The files made here are generated from a seed; they are not the game's own files.
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora_sample <directory>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path Dir = fs::absolute(argv[1]);
  fs::remove_all(Dir);
  fs::create_directories(Dir / "GP2");

  std::printf("Sample in %s\n", Dir.string().c_str());
  std::printf("These are synthetic files generated from a seed, not the game's own files:\n");
  std::printf("  SAMPLE.GP2  a version 160 car set with tyres and game settings\n");
  std::printf("  GP2/        GP2.EXE (UK), F1GSTATE.SAV and GAMEJAMS with 19 JAM files\n");
  std::printf("  GP2JAM      the converter gp2jam, copied where velmora looks for it\n\n");

  WriteWholeFile((Dir / "SAMPLE.GP2").string(), BuildCarSet(MakeCarSetRecipe(1997, 160)));
  InstallRecipe Install;
  Install.Seed = 1997;
  BuildInstallation((Dir / "GP2").string(), Install);
  fs::copy_file(GP2JAM_BIN, Dir / "GP2JAM", fs::copy_options::overwrite_existing);

  std::printf("Running: velmora SAMPLE.GP2 GP2   (in %s)\n\n", Dir.string().c_str());
  std::fflush(stdout);
  const RunResult Run = RunProgram(VELMORA_BIN, {"SAMPLE.GP2", "GP2"}, Dir.string());
  std::fputs(Run.Stderr.c_str(), stdout);
  std::printf("velmora ended with status %d\n", Run.Status);
  return Run.Status == 0 ? 0 : 1;
}
