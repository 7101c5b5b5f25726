// run_scene.h - test support: a working directory for whole runs of velmora
#pragma once

#include <filesystem>
#include <fstream>

#include "support/carset_fixture.h"
#include "support/fake_converter.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/texts.h"

// A working directory with SET.GP2, an installation GP2 and the test converter as GP2JAM, which
// records its calls into Record; the converter's settings reach it through the environment.
struct RunScene {
  ScratchDir Work, Record;
  RunScene(const CarSetRecipe &Recipe,
           const std::vector<std::pair<const char *, std::string>> &Env) {
    WriteWholeFile(Work / "SET.GP2", BuildCarSet(Recipe));
    std::filesystem::create_directory(Work / "GP2");
    InstallRecipe Install;
    Install.Seed = Recipe.Seed;
    BuildInstallation(Work / "GP2", Install);
    std::filesystem::copy_file(TOOL_fake_gp2jam, Work / "GP2JAM");
    ResetFakeConverter(Record.Path);
    for (const auto &[Name, Value] : Env)
      SetEnv(Name, Value);
  }
  ~RunScene() { ResetFakeConverter(""); }
  RunResult Run(const std::vector<std::string> &Options) const {
    std::vector<std::string> Args = {"SET.GP2", "GP2"};
    Args.insert(Args.end(), Options.begin(), Options.end());
    return RunProgram(VELMORA_BIN, Args, Work.Path);
  }
  // The JAM file each call of the converter was given, by name.
  std::vector<std::string> Converted() const {
    std::vector<std::string> Names;
    for (int N = 0; std::filesystem::exists(Record / (std::to_string(N) + ".args")); ++N) {
      std::ifstream In(Record / (std::to_string(N) + ".args"));
      std::string Line;
      for (int i = 0; i < 3; ++i)
        std::getline(In, Line);
      Names.push_back(JamOfPrivateCopy(Line));
    }
    return Names;
  }
};

inline std::string JamArg(int Index) {
  return NativePath(std::string("-JGP2/GAMEJAMS/") + FixtureJamNames[Index] + ".JAM");
}

// What each export prints: a failed converter and a missing JAM file differ.
enum Outcome { Patched, ConverterFailed, JamMissing };
inline std::string ExportText(int Index, Outcome What) {
  const std::string Name = FixtureJamNames[Index];
  if (What == JamMissing) return "Couldn't Open " + Name + ".JAM!\n\n";
  if (What == ConverterFailed) return BannerText + "Error Patching " + Name + ".JAM!\n\n";
  return BannerText + Name + ".JAM Patched!\n\n";
}
