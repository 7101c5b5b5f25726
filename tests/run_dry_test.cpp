// run_dry_test.cpp - velmora --dry-run: every check of the real run, and nothing written
#include <cstring>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "game/changes.h"
#include "support/backup_scene.h"
#include "support/install_fixture.h"
#include "support/texts.h"

namespace {
namespace fs = std::filesystem;

size_t BytesThatDiffer(const std::vector<uint8_t> &A, const std::vector<uint8_t> &B) {
  size_t Count = 0;
  for (size_t i = 0; i < A.size() && i < B.size(); ++i)
    Count += A[i] != B[i];
  return Count;
}

using Tree = std::map<std::string, std::vector<uint8_t>>;

// The list of what changes in words, as the game files read before and after the real run.
std::string ChangeLines(const Tree &Before, const Tree &After) {
  const auto Over = [](const std::vector<uint8_t> &File) -> GameBytes {
    return [&File](int64_t Offset, uint8_t *Bytes, size_t Count) {
      if (static_cast<size_t>(Offset) + Count > File.size()) return 0;
      std::memcpy(Bytes, File.data() + Offset, Count);
      return 1;
    };
  };
  const GameBytes OldExe = Over(Before.at("GP2/GP2.EXE")),
                  OldSave = Over(Before.at("GP2/F1GSTATE.SAV"));
  const GameBytes NewExe = Over(After.at("GP2/GP2.EXE")),
                  NewSave = Over(After.at("GP2/F1GSTATE.SAV"));
  return GameChangeLines(
      GameChanges(ReadGameValues(0, OldExe, &OldSave), ReadGameValues(0, NewExe, &NewSave)));
}

const std::string WouldSucceed = "The real run would patch all that is asked for.\n";
const std::string WouldFail =
    "The real run would not patch all of the game files: the reasons are on standard error.\n";

// The counts it prints are those that the real run then changes; a read-only game file stays
// read-only, as the dry run changes no permission either.
TEST(DryRun, ChangesNothingAndNamesWhatTheRunWouldChange) {
  BackupScene S;
  SetMode(S.Work / NativePath("GP2/GP2.EXE"), 0444);
  const auto Before = TreeContents(S.Work.Path);
  const RunResult R = S.Velmora({"SET.GP2", "GP2", "--dry-run", "-F"});
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
  EXPECT_EQ(ModeOf(S.Work / NativePath("GP2/GP2.EXE")), HostMode(0444));
  EXPECT_EQ(R.Stderr.substr(R.Stderr.size() - BannerText.size()), BannerText);

  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2", "--no-backup", "-F"}).Status, 0);
  const auto After = TreeContents(S.Work.Path);
  std::string Expected;
  for (const char *File : {"GP2/GP2.EXE", "GP2/F1GSTATE.SAV"})
    Expected += NativePath(File) + ": " +
                std::to_string(BytesThatDiffer(Before.at(File), After.at(File))) +
                " bytes would change\n";
  // Then what changes in words: names, numbers, powers and settings, old -> new.
  const std::string Changes = ChangeLines(Before, After);
  EXPECT_NE(Changes.find("\n  WILLIAMS team name: "), std::string::npos) << Changes;
  EXPECT_NE(Changes.find("\n  Setting SaveFileByte: "), std::string::npos) << Changes;
  Expected += Changes;
  for (const char *Jam : FixtureJamNames)
    Expected +=
        NativePath(std::string("GP2/GAMEJAMS/") + Jam + ".JAM") + " would go to the converter\n";
  EXPECT_EQ(R.Stdout, Expected + WouldSucceed);
}

TEST(DryRun, WhatTheRealRunWouldNotDo) {
  struct Case {
    const char *Name;
    std::function<void(const BackupScene &)> Break;
    std::vector<std::string> Options;
    int Status;
    std::string Stderr;    // found in standard error
    std::string StdoutEnd; // how standard output ends
    int Changes = 0; // what changes in words comes before StdoutEnd, as the real run changes it
  };
  const Case Cases[] = {
      {"a JAM file missing",
       [](const BackupScene &S) { fs::remove(S.Work / NativePath("GP2/GAMEJAMS/LOTUS.JAM")); },
       {},
       1,
       "Couldn't Open LOTUS.JAM!\n\n",
       NativePath("GP2/GAMEJAMS/B2RTR.JAM") + " would go to the converter\n" + WouldFail},
      // The real run refuses a JAM that is no regular file; the dry run says so too.
      {"a JAM file that is a folder",
       [](const BackupScene &S) {
         const std::string Jam = S.Work / NativePath("GP2/GAMEJAMS/LOTUS.JAM");
         fs::remove(FsPath(Jam));
         fs::create_directory(FsPath(Jam));
       },
       {},
       1,
       "Couldn't Open LOTUS.JAM!\n\n",
       NativePath("GP2/GAMEJAMS/B2RTR.JAM") + " would go to the converter\n" + WouldFail},
#ifndef _WIN32
      {"a JAM file that is a FIFO",
       [](const BackupScene &S) {
         const std::string Jam = S.Work / NativePath("GP2/GAMEJAMS/LOTUS.JAM");
         fs::remove(FsPath(Jam));
         ASSERT_EQ(mkfifo(Jam.c_str(), 0644), 0);
       },
       {},
       1,
       "Couldn't Open LOTUS.JAM!\n\n",
       NativePath("GP2/GAMEJAMS/B2RTR.JAM") + " would go to the converter\n" + WouldFail},
#endif
      {"no folder for the backups",
       [](const BackupScene &S) { WriteWholeFile(S.Work / NativePath("GP2/VELMORA.BAK"), {'x'}); },
       {},
       1,
       "Couldn't Back Up " + NativePath("GP2/GP2.EXE") + "!\n" + NativePath("GP2/VELMORA.BAK") +
           " is not a folder",
       WouldFail},
      {"no backups asked for",
       [](const BackupScene &S) { WriteWholeFile(S.Work / NativePath("GP2/VELMORA.BAK"), {'x'}); },
       {"--no-backup"},
       0,
       "",
       WouldSucceed},
      {"no converter",
       [](const BackupScene &S) { fs::remove(S.Work / (OnWindows ? "GP2JAM.EXE" : "GP2JAM")); },
       {},
       1,
       NoConverterText,
       ""},
      {"a save file with a bad trailer is left alone, as the real run does",
       [](const BackupScene &S) {
         std::vector<uint8_t> Save = ReadWholeFile(S.Work / NativePath("GP2/F1GSTATE.SAV"));
         Save.back() ^= 1;
         WriteWholeFile(S.Work / NativePath("GP2/F1GSTATE.SAV"), Save);
       },
       {"-C", "-H", "-T"},
       0,
       "Couldn't Open " + NativePath("GP2/F1GSTATE.SAV") + "!\n\n",
       WouldSucceed,
       1},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    BackupScene S;
    c.Break(S);
    const auto Before = TreeContents(S.Work.Path);
    std::vector<std::string> Args = {"SET.GP2", "GP2", "--dry-run"};
    Args.insert(Args.end(), c.Options.begin(), c.Options.end());
    const RunResult R = S.Velmora(Args);
    std::string StdoutEnd = c.StdoutEnd;
    if (c.Changes) {
      std::vector<std::string> Real = {"SET.GP2", "GP2", "--no-backup"};
      Real.insert(Real.end(), c.Options.begin(), c.Options.end());
      ASSERT_EQ(S.Velmora(Real).Status, 0);
      const std::string Changes = ChangeLines(Before, TreeContents(S.Work.Path));
      // The save file is left alone, and its settings byte with it.
      EXPECT_EQ(Changes.find("SaveFileByte"), std::string::npos) << Changes;
      ASSERT_FALSE(Changes.empty());
      StdoutEnd = " bytes would change\n" + Changes + StdoutEnd;
      WriteWholeFile(S.Work / NativePath("GP2/GP2.EXE"), Before.at("GP2/GP2.EXE"));
    }
    EXPECT_EQ(R.Status, c.Status);
    EXPECT_NE(R.Stderr.find(c.Stderr), std::string::npos) << R.Stderr;
    ASSERT_GE(R.Stdout.size(), StdoutEnd.size());
    EXPECT_EQ(R.Stdout.substr(R.Stdout.size() - StdoutEnd.size()), StdoutEnd) << R.Stdout;
    // A picture that the real run would fail is not named as going to the converter.
    if (c.Stderr.find("LOTUS") != std::string::npos) {
      EXPECT_EQ(R.Stdout.find("LOTUS.JAM would go"), std::string::npos);
    }
    EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
  }
}
} // namespace
