// run_test.cpp - the command line through the built velmora: exit status and messages together
#include <gtest/gtest.h>
#include <span>

#include "support/carset_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
struct CliCase {
  const char *Name;
  std::vector<std::string> Args;
  std::string Stderr; // the status is 1 in every case
};

void RunCliCases(const std::string &WorkDir, std::span<const CliCase> Cases) {
  for (const CliCase &c : Cases) {
    SCOPED_TRACE(c.Name);
    const RunResult R = RunProgram(VELMORA_BIN, c.Args, WorkDir);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr, c.Stderr);
    EXPECT_EQ(R.Stdout, "");
  }
}

TEST(Cli, CommandLinesThatEndBeforeTheCarSetIsRead) {
  const std::string Help = BannerText + UsageText;
  const std::string Missing = BannerText + "Command Line Argument(s) Missing!\n" + UsageText;
  const std::string Nothing = BannerText + "Nothing To Do!\n" + UsageText;
  const auto NotFound = [](const std::string &Name) {
    return BannerText + Name + " - File Not Found!\nError Reading Car Set File!\n\n" + UsageText;
  };
  const CliCase Cases[] = {
      {"no arguments", {}, Missing},
      {"help alone", {"-?"}, Help},
      {"help first of several", {"-?", "SET.GP2", "gp2"}, Help},
      {"help as DOS asks for it", {"/?"}, Help},
      {"help as DOS asks for it, first of several", {"/?", "SET.GP2", "gp2"}, Help},
      {"help with more after it is not help", {"-?x"}, Missing},
      {"one argument", {"SET.GP2"}, Missing},
      {"five switches alone", {"-d", "-c", "-h", "-t", "-g"}, Nothing},
      {"nothing to do before missing arguments", {"-D"}, Missing},
      {"trailing letters", {"-Data", "-Cars", "-Helmets", "-Tyres", "-Game"}, Nothing},
      {"fix greens does not count", {"-d", "-c", "-h", "-t", "-g", "-f"}, Nothing},
      {"game directory -h is an option", {"SET.GP2", "-h", "-c", "-t", "-d", "-g"}, Nothing},
      {"unknown letters, lone hyphen", {"-X", "-", "-c", "-h", "-t", "-d"}, NotFound("-X")},
      {"help later is ignored", {"NONE.GP2", "gp2", "-?"}, NotFound("NONE.GP2")},
      {"a name in no one code page", {"Łukasz 作業.GP2", "gp2"}, NotFound("Łukasz 作業.GP2")},
  };
  ScratchDir Dir;
  RunCliCases(Dir.Path, Cases);
}

TEST(Cli, UnusableCarSets) {
  ScratchDir Dir;
  std::vector<uint8_t> Damaged = BuildCarSet(MakeCarSetRecipe(2, 160));
  Damaged[1000] ^= 0x40;
  WriteWholeFile(Dir / "DAMAGED.GP2", Damaged);
  WriteWholeFile(Dir / "OTHER.GP2", {'G', 'P', '2', 0, 0, 0, 0, 0});
  const std::string Error = "Error Reading Car Set File!\n\n" + UsageText;
  const std::string Unsupported = "OTHER.GP2 - Not a supported Quillon Car Set!\nVELMORA v1.60 "
                                  "supports car sets created with Quillon v1.2x, v1.5x or v1.60.\n";
  const std::string DamagedText = "DAMAGED.GP2 - File is Damaged!\n";
  const CliCase Cases[] = {
      {"damaged", {"DAMAGED.GP2", "gp2"}, BannerText + DamagedText + Error},
      {"not a car set", {"OTHER.GP2", "gp2"}, BannerText + Unsupported + Error},
      {"a directory", {".", "gp2"}, BannerText + ". - File Not Found!\n" + Error},
  };
  RunCliCases(Dir.Path, Cases);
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
