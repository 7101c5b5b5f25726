// longopts_test.cpp - velmora's long options through the built program
#include <gtest/gtest.h>

#include "driver/longopts.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
const std::string Refusal = " (velmora --help lists the options)\n";

TEST(LongOptions, HelpVersionAndRefusals) {
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    int Status;
    std::string Stdout, Stderr;
  };
  const Case Cases[] = {
      {"version", {"--version"}, 0, "velmora " + std::string(VelmoraVersion) + "\n", ""},
      {"version anywhere",
       {"SET.GP2", "GP2", "--version"},
       0,
       "velmora " + std::string(VelmoraVersion) + "\n",
       ""},
      {"unknown, after the paths",
       {"SET.GP2", "GP2", "--x"},
       1,
       "",
       "velmora: unknown option '--x'" + Refusal},
      {"unknown wins over a command",
       {"--version", "--versions"},
       1,
       "",
       "velmora: unknown option '--versions'" + Refusal},
      {"a lone double hyphen", {"--"}, 1, "", "velmora: unknown option '--'" + Refusal},
      {"two commands",
       {"--info", "--restore", "GP2"},
       1,
       "",
       "velmora: '--info' and '--restore' do not go together" + Refusal},
      {"a command's modifier on the install run",
       {"SET.GP2", "GP2", "--json"},
       1,
       "",
       "velmora: '--json' does not go with the install run" + Refusal},
      {"a run modifier on a command",
       {"--restore", "GP2", "--dry-run"},
       1,
       "",
       "velmora: '--dry-run' does not go with '--restore'" + Refusal},
  };
  // SET.GP2 and GP2 exist: a refusal must come before either is looked at.
  ScratchDir Dir;
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const RunResult R = RunProgram(VELMORA_BIN, c.Args, Dir.Path);
    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Stdout, c.Stdout);
    EXPECT_EQ(R.Stderr, c.Stderr);
  }
  EXPECT_TRUE(ListDir(Dir.Path).empty());
}

TEST(LongOptions, HelpListsEveryOptionOnALineOfItsOwn) {
  ScratchDir Dir;
  const RunResult R = RunProgram(VELMORA_BIN, {"--help"}, Dir.Path);
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr, "");
  ASSERT_EQ(R.Stdout.substr(0, UsageText.size()), UsageText);
  for (const LongOption &Option : LongOptions) {
    SCOPED_TRACE(std::string(Option.Name));
    const size_t At = R.Stdout.find("\n  " + std::string(Option.Name) + " ");
    ASSERT_NE(At, std::string::npos);
    const std::string Line = R.Stdout.substr(At + 1, R.Stdout.find('\n', At + 1) - At - 1);
    EXPECT_NE(Line.find(std::string(Option.Help)), std::string::npos);
    EXPECT_LE(Line.size(), 80u);
  }
}

// The letter scan skips long options and they never take a positional place: with the car set
// and the directory after "--no-backup", the run reads the car set named second.
TEST(LongOptions, NeverPositional) {
  ScratchDir Dir;
  const RunResult R = RunProgram(VELMORA_BIN, {"--no-backup", "NONE.GP2", "GP2"}, Dir.Path);
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr,
            BannerText + "NONE.GP2 - File Not Found!\nError Reading Car Set File!\n\n" + UsageText);
}
} // namespace
