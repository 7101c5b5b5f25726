// run_test.cpp - the command line through the built velmora: exit status and messages together
#include <gtest/gtest.h>

#include "support/carset_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
struct CliCase {
  const char *Name;
  std::vector<std::string> Args;
  int Status;
  std::string Stderr;
};

TEST(Cli, CommandLinesThatEndBeforeTheCarSetIsRead) {
  const std::string Missing = "Command Line Argument(s) Missing!\n";
  const std::string Nothing = "Nothing To Do!\n";
  const std::string NotFound = " - File Not Found!\nError Reading Car Set File!\n\n";
  const CliCase Cases[] = {
      {"no arguments", {}, 1, BannerText + Missing + UsageText},
      {"help alone", {"-?"}, 1, BannerText + UsageText},
      {"help first of several", {"-?", "SET.GP2", "gp2"}, 1, BannerText + UsageText},
      {"help with more after it is not help", {"-?x"}, 1, BannerText + Missing + UsageText},
      {"one argument", {"SET.GP2"}, 1, BannerText + Missing + UsageText},
      {"five switches alone", {"-d", "-c", "-h", "-t", "-g"}, 1, BannerText + Nothing + UsageText},
      {"nothing to do before missing arguments", {"-D"}, 1, BannerText + Missing + UsageText},
      {"options with trailing letters",
       {"-Data", "-Cars", "-Helmets", "-Tyres", "-Game"},
       1,
       BannerText + Nothing + UsageText},
      {"fix greens does not count",
       {"-d", "-c", "-h", "-t", "-g", "-f"},
       1,
       BannerText + Nothing + UsageText},
      {"game directory named -h is an option too",
       {"SET.GP2", "-h", "-c", "-t", "-d", "-g"},
       1,
       BannerText + Nothing + UsageText},
      {"unknown letters and a lone hyphen are ignored",
       {"-X", "-", "-c", "-h", "-t", "-d"},
       1,
       BannerText + "-X" + NotFound + UsageText},
      {"help later is ignored",
       {"NONE.GP2", "gp2", "-?"},
       1,
       BannerText + "NONE.GP2" + NotFound + UsageText},
  };
  ScratchDir Dir;
  for (const CliCase &c : Cases) {
    SCOPED_TRACE(c.Name);
    const RunResult R = RunProgram(VELMORA_BIN, c.Args, Dir.Path);
    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Stderr, c.Stderr);
    EXPECT_EQ(R.Stdout, "");
  }
}

TEST(Cli, UnusableCarSets) {
  ScratchDir Dir;
  std::vector<uint8_t> Damaged = BuildCarSet(MakeCarSetRecipe(2, 160));
  Damaged[1000] ^= 0x40;
  WriteWholeFile(Dir / "DAMAGED.GP2", Damaged);
  WriteWholeFile(Dir / "OTHER.GP2", {'G', 'P', '2', 0, 0, 0, 0, 0});
  const std::string Error = "Error Reading Car Set File!\n\n";
  const CliCase Cases[] = {
      {"damaged",
       {"DAMAGED.GP2", "gp2"},
       1,
       BannerText + "DAMAGED.GP2 - File is Damaged!\n" + Error + UsageText},
      {"not a car set",
       {"OTHER.GP2", "gp2"},
       1,
       BannerText +
           "OTHER.GP2 - Not a supported Quillon Car Set!\nVELMORA v1.60 supports car sets "
           "created with Quillon v1.2x, v1.5x or v1.60.\n" +
           Error + UsageText},
      {"a directory", {".", "gp2"}, 1, BannerText + ". - File Not Found!\n" + Error + UsageText},
  };
  for (const CliCase &c : Cases) {
    SCOPED_TRACE(c.Name);
    const RunResult R = RunProgram(VELMORA_BIN, c.Args, Dir.Path);
    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Stderr, c.Stderr);
  }
}

// A car set copied from a CD or a read-only download is intact, not damaged.
TEST(Cli, ReadOnlyCarSetIsNotDamaged) {
  ScratchDir Dir;
  const std::string Set = Dir / "RO.GP2";
  WriteWholeFile(Set, BuildCarSet(MakeCarSetRecipe(4, 120, false)));
  SetMode(Set, 0444);
  int User = -1;
  if (RunningAsRoot()) {
    User = UnprivilegedUser();
    SetMode(Dir.Path, 0755);
  }
  // Only the tyres are asked for, and this car set has none: nothing to patch, nothing fails.
  const RunResult R =
      RunProgram(VELMORA_BIN, {"RO.GP2", "gp2", "-d", "-c", "-h", "-g"}, Dir.Path, User);
  if (R.Status == 125 || R.Status == 127)
    GTEST_SKIP() << "cannot run the program as an unprivileged user here";
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr, BannerText + BannerText + SuccessVerdict);
}
} // namespace
