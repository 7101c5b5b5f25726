// look_paths_test.cpp - the read-only commands with every path under folders with spaces (on
// Windows the arguments are quoted by its rules, and each command splits its own line)
#include <filesystem>
#include <gtest/gtest.h>

#include "support/look.h"
#include "support/run.h"

namespace {
TEST(LookPaths, EveryCommandTakesPathsWithSpaces) {
  ScratchDir Dir;
  std::filesystem::create_directories(Dir / "Car Sets");
  std::filesystem::create_directories(Dir / "My Pictures");
  const std::vector<uint8_t> CarSet = BuildCarSet(NamedRecipe(120, 160));
  const std::string Set = NativePath("Car Sets/My 97 Set.GP2");
  WriteWholeFile(Dir / Set, CarSet);

  const RunResult Info = RunProgram(VELMORA_BIN, {"--info", Set, "--json"}, Dir.Path);
  EXPECT_EQ(Info.Status, 0);
  EXPECT_EQ(Info.Stderr, "");
  EXPECT_NE(Info.Stdout.find("\"Harrowby\""), std::string::npos);

  const std::string Png = NativePath("My Pictures/the sheet.png");
  const RunResult Sheet = RunProgram(VELMORA_BIN, {"--sheet", Set, Png}, Dir.Path);
  EXPECT_EQ(Sheet.Status, 0);
  EXPECT_EQ(Sheet.Stderr, "");
  EXPECT_GT(ReadWholeFile(Dir / Png).size(), 1000u);

  const std::string Out = NativePath("My Pictures/the set");
  const RunResult Extract = RunProgram(VELMORA_BIN, {"--extract", Set, Out}, Dir.Path);
  EXPECT_EQ(Extract.Status, 0);
  EXPECT_EQ(Extract.Stderr, Out + " - 21 files written.\n");
  EXPECT_TRUE(ReadWholeFile(Dir / Out + "/SOURCE.GP2") == CarSet);
}
} // namespace
