// backup_scene.h - test support: a working directory for installs and restores with the real
// velmora and gp2jam
#pragma once

#include <filesystem>
#include <map>

#include "host/path.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"

// The game's own files under Dir: the installation without its backups.
inline std::map<std::string, std::vector<uint8_t>> GameFilesIn(const std::string &Dir) {
  std::map<std::string, std::vector<uint8_t>> Files = TreeContents(Dir);
  for (auto It = Files.begin(); It != Files.end();)
    It = It->first.rfind("VELMORA.BAK/", 0) == 0 ? Files.erase(It) : std::next(It);
  return Files;
}

// SET.GP2 and OTHER.GP2 (two different car sets), the installation GP2 and gp2jam as the
// converter in the working directory.
struct BackupScene {
  ScratchDir Work;
  explicit BackupScene(uint32_t Seed = 5) {
    WriteWholeFile(Work / "SET.GP2", BuildCarSet(MakeCarSetRecipe(Seed, 160)));
    WriteWholeFile(Work / "OTHER.GP2", BuildCarSet(MakeCarSetRecipe(Seed + 1, 120)));
    std::filesystem::create_directory(Work / "GP2");
    InstallRecipe Install;
    Install.Seed = Seed;
    BuildInstallation(Work / "GP2", Install);
    std::filesystem::copy_file(GP2JAM_BIN, Work / (OnWindows ? "GP2JAM.EXE" : "GP2JAM"));
  }
  RunResult Velmora(const std::vector<std::string> &Args) const {
    return RunProgram(VELMORA_BIN, Args, Work.Path);
  }
  std::map<std::string, std::vector<uint8_t>> GameFiles() const {
    return GameFilesIn(Work / "GP2");
  }
  std::string Kept(const std::string &Snapshot, const std::string &Relative) const {
    return Work / NativePath("GP2/VELMORA.BAK/" + Snapshot + "/" + Relative);
  }
};
