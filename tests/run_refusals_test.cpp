// run_refusals_test.cpp - the converter found in the working directory or beside velmora, and a
// run that could not convert refused before its first write
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

#include "host/path.h"
#include "support/backup_scene.h"
#include "support/install_fixture.h"
#include "support/texts.h"

namespace {
namespace fs = std::filesystem;

TEST(Refusals, NoConverterIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char *Name;
    std::vector<std::string> Options;
    bool Refused;
  };
  const Case Cases[] = {
      {"everything asked for", {}, true},
      {"tyres only", {"-C", "-H"}, true},
      {"no pictures asked for", {"-C", "-H", "-T"}, false},
  };
  // Finding: on Windows, with only velmora.exe there, the line named GP2JAM.
  const std::string Refusal =
      NoConverterText + " and " + fs::path(VELMORA_BIN).parent_path().string() + ")\n\n";
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    BackupScene S;
    fs::remove(S.Work / (OnWindows ? "GP2JAM.EXE" : "GP2JAM"));
    const auto Before = TreeContents(S.Work.Path);
    std::vector<std::string> Args = {"SET.GP2", "GP2"};
    Args.insert(Args.end(), c.Options.begin(), c.Options.end());
    const RunResult R = S.Velmora(Args);
    if (c.Refused) {
      EXPECT_EQ(R.Status, 1);
      // Windows names the folder in its own form (Z:\... under Wine).
      if (OnWindows)
        EXPECT_EQ(R.Stderr.substr(0, BannerText.size() + Refusal.find(" and ")),
                  BannerText + Refusal.substr(0, Refusal.find(" and ")));
      else
        EXPECT_EQ(R.Stderr, BannerText + Refusal);
      EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
    } else {
      EXPECT_EQ(R.Status, 0) << R.Stderr;
    }
  }
}

// A folder that holds no GP2.EXE is no installation: refused with the data patch's own
// message, the dry run as the real run, and nothing made in it (no store, no lock), also when
// only the pictures are asked for, whose backups would make the store.
TEST(Refusals, AFolderWithoutGp2ExeIsRefusedBeforeAnythingIsMade) {
  struct Folder {
    const char *Name;
    void (*Make)(const fs::path &Game); // from the whole installation
  };
  const Folder Folders[] = {
      {"missing", [](const fs::path &Game) { fs::remove_all(Game); }},
      {"empty",
       [](const fs::path &Game) {
         fs::remove_all(Game);
         fs::create_directory(Game);
       }},
      {"GAMEJAMS without GP2.EXE", [](const fs::path &Game) { fs::remove(Game / "GP2.EXE"); }},
      {"GP2.EXE a folder",
       [](const fs::path &Game) {
         fs::remove(Game / "GP2.EXE");
         fs::create_directory(Game / "GP2.EXE");
       }},
  };
  const std::vector<std::string> Runs[] = {
      {}, {"--dry-run"}, {"-D", "-G"}, {"-D", "-G", "--dry-run"}};
  for (const Folder &F : Folders)
    for (const std::vector<std::string> &Options : Runs) {
      SCOPED_TRACE(
          std::string(F.Name) + ", options:" +
          std::accumulate(Options.begin(), Options.end(), std::string(),
                          [](std::string A, const std::string &B) { return A + " " + B; }));
      BackupScene S;
      F.Make(S.Work / "GP2");
      const auto Before = TreeContents(S.Work.Path);
      std::vector<std::string> Args = {"SET.GP2", "GP2"};
      Args.insert(Args.end(), Options.begin(), Options.end());
      const RunResult R = S.Velmora(Args);
      EXPECT_EQ(R.Status, 1);
      EXPECT_EQ(R.Stderr,
                BannerText + "Couldn't Open " + NativePath("GP2/GP2.EXE") + "!\n\n" + UsageText);
      EXPECT_EQ(R.Stdout, "");
      EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
      EXPECT_FALSE(fs::exists(FsPath(S.Work / "GP2/VELMORA.BAK")));
    }
}

// velmora and gp2jam installed side by side, run from a folder without a converter: on Linux
// through cmake --install, on Windows as its install lays them out, both in one folder.
TEST(Refusals, AnInstalledVelmoraFindsTheGp2jamBesideIt) {
  ScratchDir Prefix;
  std::string Velmora;
  if (OnWindows) {
    fs::copy_file(VELMORA_BIN, Prefix / "velmora.exe");
    fs::copy_file(GP2JAM_BIN, Prefix / "gp2jam.exe");
    Velmora = Prefix / "velmora.exe";
  } else {
    const std::string Install = std::string("\"") + CMAKE_COMMAND + "\" --install \"" +
                                VELMORA_BUILD_DIR + "\" --prefix \"" + Prefix.Path +
                                "\" >/dev/null";
    ASSERT_EQ(std::system(Install.c_str()), 0) << Install;
    Velmora = Prefix / "bin/velmora";
  }
  BackupScene S;
  fs::remove(S.Work / (OnWindows ? "GP2JAM.EXE" : "GP2JAM"));
  const auto Before = S.GameFiles();
  const RunResult R = RunProgram(Velmora, {"SET.GP2", "GP2"}, S.Work.Path);
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  EXPECT_NE(R.Stderr.find(SuccessVerdict), std::string::npos);
  const auto After = S.GameFiles();
  for (const char *Jam : FixtureJamNames) {
    const std::string Name = std::string("GAMEJAMS/") + Jam + ".JAM";
    EXPECT_NE(After.at(Name), Before.at(Name)) << Name;
  }
}
} // namespace
