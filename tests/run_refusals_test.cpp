// run_refusals_test.cpp - the converter found in the working directory or beside velmora, and a
// run that could not convert refused before its first write
#include <gtest/gtest.h>

#include <cstdlib>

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
