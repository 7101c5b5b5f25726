// longopts_test.cpp - velmora's long options through the built program
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/longopts.h"
#include "support/backup_scene.h"
#include "support/carset_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
namespace fs = std::filesystem;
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
      // Finding: a word after the two paths was dropped, and the run went on without it.
      {"a letter without its hyphen",
       {"SET.GP2", "GP2", "C"},
       1,
       "",
       "velmora: 'C' is neither a path nor an option (-C?)\n"},
      {"a lower-case letter after an option",
       {"SET.GP2", "GP2", "-D", "f"},
       1,
       "",
       "velmora: 'f' is neither a path nor an option (-F?)\n"},
      {"a third path",
       {"SET.GP2", "GP2", "OTHER"},
       1,
       "",
       "velmora: 'OTHER' is neither a path nor an option (the two paths come first, then the "
       "options)\n"},
      {"options before the paths",
       {"-C", "SET.GP2", "GP2"},
       1,
       "",
       "velmora: 'GP2' is neither a path nor an option (the two paths come first, then the "
       "options)\n"},
      {"an empty word",
       {"SET.GP2", "GP2", ""},
       1,
       "",
       "velmora: '' is neither a path nor an option (the two paths come first, then the "
       "options)\n"},
      {"an unknown letter",
       {"SET.GP2", "GP2", "-C", "-Z"},
       1,
       "",
       "velmora: unknown option '-Z'" + Refusal},
      {"a lone hyphen", {"SET.GP2", "GP2", "-"}, 1, "", "velmora: unknown option '-'" + Refusal},
      {"help answers whatever follows it",
       {"-?", "SET.GP2", "GP2", "Z"},
       1,
       "",
       BannerText + UsageText},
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
// The table alone says what each command takes: its modifiers with their values, as the next
// argument or after "=", and how many operands.
TEST(LongOptions, TheTableSplitsEveryCommandLine) {
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    std::string Command; // "" for the install run
    std::vector<std::string> Operands;
    std::vector<std::pair<std::string, std::string>> Modifiers;
    std::string Message; // when the line is refused
  };
  const std::string SheetUsage = "Usage: velmora --sheet <Car Set or folder> <picture.png> "
                                 "[--fix-greens] [--scale N] [--force]\n";
  const Case Cases[] = {
      {"a value after the option",
       {"--sheet", "S.GP2", "--scale", "2", "s.png"},
       "--sheet",
       {"S.GP2", "s.png"},
       {{"--scale", "2"}},
       ""},
      {"a value after an equals sign",
       {"S.GP2", "--scale=3", "s.png", "--sheet", "--force"},
       "--sheet",
       {"S.GP2", "s.png"},
       {{"--scale", "3"}, {"--force", ""}},
       ""},
      {"an empty value after an equals sign",
       {"--sheet", "S.GP2", "s.png", "--scale="},
       "--sheet",
       {"S.GP2", "s.png"},
       {{"--scale", ""}},
       ""},
      {"a value missing",
       {"--sheet", "S.GP2", "s.png", "--scale"},
       "",
       {},
       {},
       "velmora --sheet: --scale needs a value.\n"},
      {"another option where the value should be",
       {"--scale", "--sheet", "S.GP2", "s.png"},
       "",
       {},
       {},
       "velmora --sheet: --scale needs a value.\n"},
      {"a value to an option that takes none",
       {"--info", "S.GP2", "--json=yes"},
       "",
       {},
       {},
       "velmora: '--json' takes no value (velmora --help lists the options)\n"},
      {"a value to a command",
       {"--info=S.GP2"},
       "",
       {},
       {},
       "velmora: '--info' takes no value (velmora --help lists the options)\n"},
      {"restore without its directory",
       {"--restore"},
       "",
       {},
       {},
       "velmora --restore: argument(s) missing.\nUsage: velmora --restore <GP2 directory>\n"},
      {"restore with two",
       {"--restore", "A", "B"},
       "",
       {},
       {},
       "velmora --restore: too many arguments.\nUsage: velmora --restore <GP2 directory>\n"},
      {"sheet with three",
       {"--sheet", "A", "B", "C"},
       "",
       {},
       {},
       "velmora --sheet: too many arguments.\n" + SheetUsage},
      {"the install run", {"S.GP2", "--dry-run", "GP2", "-D"}, "", {"S.GP2", "GP2", "-D"}, {}, ""},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> Args = c.Args;
    Args.insert(Args.begin(), "velmora");
    std::vector<char *> Argv;
    for (std::string &Arg : Args)
      Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    CommandLine Line;
    std::string Message;
    const int Split = SplitCommandLine(static_cast<int>(Args.size()), Argv.data(), &Line, &Message);
    EXPECT_EQ(Message, c.Message);
    ASSERT_EQ(Split, c.Message.empty());
    if (!Split) continue;
    if (c.Command.empty()) {
      ASSERT_EQ(Line.Command, nullptr);
      EXPECT_EQ(std::vector<std::string>(Line.Rest.begin() + 1, Line.Rest.end()), c.Operands);
      continue;
    }
    ASSERT_NE(Line.Command, nullptr);
    EXPECT_EQ(Line.Arguments.Command, c.Command);
    EXPECT_EQ(Line.Arguments.Operands, c.Operands);
    EXPECT_EQ(Line.Arguments.Modifiers, c.Modifiers);
  }
}

// A folder given where a command takes a file, or a file where it takes a folder, is named with
// the command's usage.
TEST(LongOptions, OperandsOfTheWrongKind) {
  ScratchDir Dir;
  fs::create_directories(Dir / "DIR");
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeCarSetRecipe(5, 160)));
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    std::string Stderr; // its start
  };
  const Case Cases[] = {
      {"info of a folder",
       {"--info", "DIR"},
       "DIR is a folder: velmora --info takes a file there, <Car Set>.\n"
       "Usage: velmora --info <Car Set> [--json]\n"},
      {"extract of a folder",
       {"--extract", "DIR", "out"},
       "DIR is a folder: velmora --extract takes a file there, <Car Set>.\n"},
      {"pack of a car set",
       {"--pack", "SET.GP2", "OUT.GP2"},
       "SET.GP2 is a file, not a folder: velmora --pack takes a folder there, <folder>.\n"},
      {"pack into a folder",
       {"--pack", "DIR", "DIR"},
       "DIR is a folder: velmora --pack takes a file there, <Car Set>.\n"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const RunResult R = RunProgram(VELMORA_BIN, c.Args, Dir.Path);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr.substr(0, c.Stderr.size()), c.Stderr);
  }
}

// A path with a quote in it, as "C:\GAMES\GP2\" --dry-run becomes by the Windows rules: there
// it is refused before anything is read, since no Windows path holds a quote and what followed
// the quote is lost; elsewhere a name may hold one, and the game directory gets a word on it.
TEST(LongOptions, AQuoteInAPath) {
  BackupScene S;
  const auto Before = TreeContents(S.Work.Path);
  const auto Quote = [](const std::string &What, const std::string &Path) {
    return "velmora: the " + What + " " + Path +
           " holds a quote: a backslash just before a closing quote (\"C:\\GAMES\\GP2\\\") "
           "keeps the quote in the name; leave that backslash out (\"C:\\GAMES\\GP2\").\n";
  };
  const std::string Swallowed = "GP2\" --dry-run";
  if (OnWindows) {
    struct Case {
      std::vector<std::string> Args;
      std::string Stderr;
    };
    const Case Cases[] = {
        {{"SET.GP2", Swallowed}, Quote("game directory", Swallowed)},
        {{"SET.GP2\" GP2"}, Quote("car set", "SET.GP2\" GP2")},
        {{"--restore", "GP2\""}, Quote("game directory", "GP2\"")},
        {{"--pack", "x\" y.gp2"}, Quote("path", "x\" y.gp2")},
    };
    for (const Case &c : Cases) {
      SCOPED_TRACE(c.Args[0]);
      const RunResult R = S.Velmora(c.Args);
      EXPECT_EQ(R.Status, 1);
      EXPECT_EQ(R.Stderr, c.Stderr);
      EXPECT_EQ(R.Stdout, "");
    }
    EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
    return;
  }
  RunResult R = S.Velmora({"--restore", "GP2\""});
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr.rfind(
                Quote("game directory", "GP2\"") + "velmora: no run of velmora is recorded", 0),
            0u)
      << R.Stderr;
  // The install run says it last, after its own lines.
  R = S.Velmora({"SET.GP2", Swallowed});
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr.rfind(BannerText, 0), 0u) << R.Stderr;
  EXPECT_TRUE(R.Stderr.ends_with("\n" + Quote("game directory", Swallowed))) << R.Stderr;
  EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
}

// After the two paths each option letter acts in either case, whatever follows it, and "-?" is
// passed over; on Windows "/F" is "-F", as DOS programs took it. Each letter changes what the
// dry run says, so a form that was dropped would show.
TEST(LongOptions, EachOptionLetterInEveryFormItTakes) {
  BackupScene S;
  auto DryRun = [&](const std::vector<std::string> &Options) {
    std::vector<std::string> Args = {"SET.GP2", "GP2", "--dry-run"};
    Args.insert(Args.end(), Options.begin(), Options.end());
    const RunResult R = S.Velmora(Args);
    return std::to_string(R.Status) + "\n" + R.Stdout + R.Stderr;
  };
  const std::string Plain = DryRun({});
  for (const char Letter : std::string("DCHTGF")) {
    const std::string L(1, Letter), Lower(1, static_cast<char>(Letter - 'A' + 'a'));
    SCOPED_TRACE(L);
    const std::string Hyphen = DryRun({"-" + L});
    EXPECT_NE(Hyphen, Plain);
    std::vector<std::vector<std::string>> Forms = {{"-" + Lower + "ong"}, {"-" + L, "-?"}};
    if (OnWindows) Forms.insert(Forms.end(), {{"/" + L}, {"/" + Lower}});
    for (const std::vector<std::string> &Form : Forms) {
      SCOPED_TRACE(Form[0]);
      EXPECT_EQ(DryRun(Form), Hyphen);
    }
  }
  const RunResult R = S.Velmora({"SET.GP2", "GP2", "/F", "/Z"});
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Stderr, OnWindows ? "velmora: unknown option '/Z'" + Refusal
                                : "velmora: '/F' is neither a path nor an option (the two paths "
                                  "come first, then the options)\n");
}
// Started from Explorer: a double-click, a car set or a folder dropped onto the program starts
// the Studio; anything else runs, its messages kept until a key is pressed.
TEST(LongOptions, WhatADropOntoTheProgramStarts) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "A.GP2", {1});
  WriteWholeFile(Dir / "B.GP2", {2});
  fs::create_directories(Dir / "SETS");
  struct Case {
    const char *Name;
    std::vector<std::string> Dropped;
    DroppedStart Starts;
  };
  const Case Cases[] = {
      {"a double-click", {}, DroppedStart::Studio},
      {"a car set", {Dir / "A.GP2"}, DroppedStart::StudioOnCarSet},
      {"a folder", {Dir / "SETS"}, DroppedStart::StudioOnFolder},
      {"two car sets", {Dir / "A.GP2", Dir / "B.GP2"}, DroppedStart::Run},
      {"a car set and a folder", {Dir / "A.GP2", Dir / "SETS"}, DroppedStart::Run},
      {"what is not there", {Dir / "NONE"}, DroppedStart::Run},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> Args = c.Dropped;
    Args.insert(Args.begin(), "velmora");
    std::vector<char *> Argv;
    for (std::string &Arg : Args)
      Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    EXPECT_EQ(WhatDroppedStarts(static_cast<int>(Args.size()), Argv.data()), c.Starts);
  }
}
} // namespace
