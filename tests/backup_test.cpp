// backup_test.cpp - VELMORA.BAK through the real velmora and gp2jam: the copies an install
// keeps, and --restore and --restore-original putting them back
#include <gtest/gtest.h>

#include "backup/backup.h"
#include "support/backup_scene.h"
#include "support/install_fixture.h"
#include "support/texts.h"

namespace {
namespace fs = std::filesystem;

// The 21 files an install with everything on writes, as the manifests name them.
std::vector<std::string> WrittenFiles() {
  std::vector<std::string> Names = {"GP2.EXE", "F1GSTATE.SAV"};
  for (const char *Jam : FixtureJamNames)
    Names.push_back(std::string("GAMEJAMS/") + Jam + ".JAM");
  return Names;
}

std::string RestoredLines(const std::string &Closing) {
  std::string Text;
  for (const std::string &Name : WrittenFiles())
    Text += NativePath("GP2/" + Name) + " restored\n";
  return Text + Closing;
}

TEST(Backup, InstallThenRestoreOriginalPutsEveryFileBack) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2"}).Status, 0);
  const auto Installed = S.GameFiles();
  for (const std::string &Name : WrittenFiles())
    EXPECT_NE(Installed.at(Name), Pristine.at(Name)) << Name << " was not patched";

  // ORIGINAL and LAST hold the same files, each line its size, hash and path; LAST's copies are
  // the ORIGINAL ones under a second name.
  Manifest Original, Last;
  ASSERT_EQ(ReadManifest(S.Work / NativePath("GP2/VELMORA.BAK/ORIGINAL"), Original), 1);
  ASSERT_EQ(ReadManifest(S.Work / NativePath("GP2/VELMORA.BAK/LAST"), Last), 1);
  EXPECT_EQ(Original.CarSet, "");
  EXPECT_EQ(Last.CarSet, "SET.GP2");
  EXPECT_NE(Last.Time.find(" UTC"), std::string::npos);
  ASSERT_EQ(Last.Entries.size(), WrittenFiles().size());
  for (size_t i = 0; i < Last.Entries.size(); ++i) {
    const ManifestEntry &Entry = Last.Entries[i];
    SCOPED_TRACE(Entry.RelativePath);
    EXPECT_EQ(Entry.RelativePath, WrittenFiles()[i]);
    EXPECT_EQ(Entry.Size, static_cast<int64_t>(Pristine.at(Entry.RelativePath).size()));
    EXPECT_EQ(Entry.Hash.size(), 64u);
    EXPECT_EQ(Original.Entries[i].Hash, Entry.Hash);
    EXPECT_EQ(ReadWholeFile(S.Kept("ORIGINAL", Entry.RelativePath)),
              Pristine.at(Entry.RelativePath));
    if (!OnWindows) {
      EXPECT_TRUE(fs::equivalent(S.Kept("ORIGINAL", Entry.RelativePath),
                                 S.Kept("LAST", Entry.RelativePath)));
    }
  }
  EXPECT_FALSE(fs::exists(S.Work / NativePath("GP2/VELMORA.BAK/LAST.NEW")));

  const RunResult R = S.Velmora({"--restore-original", "GP2"});
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr, "");
  EXPECT_EQ(R.Stdout, RestoredLines("21 files as they were before velmora first changed them\n"));
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// LAST undoes exactly the latest run, as often as asked; ORIGINAL stays the first state.
TEST(Backup, TwoInstallsThenRestoreGivesTheStateAfterTheFirst) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2"}).Status, 0);
  const auto AfterFirst = S.GameFiles();
  ASSERT_EQ(S.Velmora({"OTHER.GP2", "GP2", "-F"}).Status, 0);
  ASSERT_FALSE(S.GameFiles() == AfterFirst);

  for (int Time = 1; Time <= 2; ++Time) {
    SCOPED_TRACE(Time);
    const RunResult R = S.Velmora({"GP2", "--restore"});
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Stderr, "");
    const std::string Closing = "21 files as they were before the run of OTHER.GP2 at ";
    EXPECT_NE(R.Stdout.find(RestoredLines(Closing)), std::string::npos) << R.Stdout;
    EXPECT_TRUE(S.GameFiles() == AfterFirst);
  }
  ASSERT_EQ(S.Velmora({"--restore-original", "GP2"}).Status, 0);
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// LAST holds only what the latest run wrote: a data-only run undone leaves the pictures of the
// run before it.
TEST(Backup, LastHoldsOnlyWhatTheLatestRunWrote) {
  BackupScene S;
  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2"}).Status, 0);
  const auto AfterFirst = S.GameFiles();
  ASSERT_EQ(S.Velmora({"OTHER.GP2", "GP2", "-C", "-H", "-T"}).Status, 0);
  const RunResult R = S.Velmora({"--restore", "GP2"});
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stdout.substr(0, R.Stdout.find("2 files")),
            NativePath("GP2/GP2.EXE") + " restored\n" + NativePath("GP2/F1GSTATE.SAV") +
                " restored\n");
  EXPECT_TRUE(S.GameFiles() == AfterFirst);
}

// A run that fails part way says how to undo it, and the restore does.
TEST(Backup, ARunThatFailsPartWayIsUndone) {
  BackupScene S;
  WriteWholeFile(S.Work / NativePath("GP2/GAMEJAMS/LOTUS.JAM"),
                 {'n', 'o', 't', ' ', 'a', ' ', 'J'});
  const auto Before = S.GameFiles();
  const RunResult R = S.Velmora({"SET.GP2", "GP2"});
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Stderr.find(FailureVerdict + RestoreHint("GP2") + UsageText), std::string::npos)
      << R.Stderr;
  ASSERT_EQ(S.Velmora({"--restore", "GP2"}).Status, 0);
  EXPECT_TRUE(S.GameFiles() == Before);
}

// LAST's manifest with one path replaced, as a hand or a hostile folder might leave it.
static void RenameInManifest(const BackupScene &S, const std::string &From, const std::string &To) {
  const std::string Path = S.Kept("LAST", "MANIFEST.TXT");
  const std::vector<uint8_t> Bytes = ReadWholeFile(Path);
  std::string Text(Bytes.begin(), Bytes.end());
  const size_t At = Text.find(From);
  ASSERT_NE(At, std::string::npos);
  Text.replace(At, From.size(), To);
  fs::remove(Path);
  WriteWholeFile(Path, std::vector<uint8_t>(Text.begin(), Text.end()));
}

TEST(Backup, ARestoreRefusedWritesNothing) {
  struct Case {
    const char *Name;
    bool Install;
    std::function<void(const BackupScene &)> Damage;
    std::string Stderr; // its start
  };
  const Case Cases[] = {
      {"no backups at all", false, [](const BackupScene &) {},
       "velmora: no backup to put back in GP2 (it has no " +
           NativePath("VELMORA.BAK/LAST/MANIFEST.TXT") + ")\n"},
      {"a copy changed", true,
       [](const BackupScene &S) {
         // Written anew: the copy in LAST is the one in ORIGINAL too.
         const std::string Copy = S.Kept("LAST", "GAMEJAMS/HELMETS1.JAM");
         std::vector<uint8_t> Bytes = ReadWholeFile(Copy);
         ASSERT_GT(Bytes.size(), 100u);
         Bytes[100] ^= 1;
         fs::remove(Copy);
         WriteWholeFile(Copy, Bytes);
       },
       "velmora: nothing restored: the backup of GAMEJAMS/HELMETS1.JAM is damaged: it does not "
       "match MANIFEST.TXT\n"},
      {"a copy missing", true,
       [](const BackupScene &S) { fs::remove(S.Kept("LAST", "F1GSTATE.SAV")); },
       "velmora: nothing restored: the backup of F1GSTATE.SAV is missing or unreadable ("},
      {"the manifest gone", true,
       [](const BackupScene &S) { fs::remove(S.Kept("LAST", "MANIFEST.TXT")); },
       "velmora: no backup to put back in GP2"},
      {"a path in the manifest that climbs out", true,
       [](const BackupScene &S) { RenameInManifest(S, " GP2.EXE\n", " ../GP2.EXE\n"); },
       "velmora: nothing restored: MANIFEST.TXT names ../GP2.EXE, which is not a file inside "
       "the game directory\n"},
      {"an absolute path in the manifest", true,
       [](const BackupScene &S) { RenameInManifest(S, " F1GSTATE.SAV\n", " /F1GSTATE.SAV\n"); },
       "velmora: nothing restored: MANIFEST.TXT names /F1GSTATE.SAV, which is not a file inside "
       "the game directory\n"},
      {"no operand", true, [](const BackupScene &) {},
       "velmora --restore: argument(s) missing.\nUsage: velmora --restore <GP2 directory>\n"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    BackupScene S;
    if (c.Install) {
      ASSERT_EQ(S.Velmora({"SET.GP2", "GP2", "-C", "-T"}).Status, 0);
    }
    c.Damage(S);
    const auto Before = TreeContents(S.Work.Path);
    const RunResult R = S.Velmora(std::string(c.Name) == "no operand"
                                      ? std::vector<std::string>{"--restore"}
                                      : std::vector<std::string>{"--restore", "GP2"});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stdout, "");
    EXPECT_EQ(R.Stderr.substr(0, c.Stderr.size()), c.Stderr);
    EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
  }
}

// A file in the way of the folder: no game file is written, each failure says why.
TEST(Backup, NoFolderForTheBackupsWritesNothing) {
  BackupScene S;
  WriteWholeFile(S.Work / NativePath("GP2/VELMORA.BAK"), {'x'});
  const auto Before = TreeContents(S.Work.Path);
  const RunResult R = S.Velmora({"SET.GP2", "GP2"});
  EXPECT_EQ(R.Status, 1);
  std::string Expected =
      "Couldn't Back Up " + NativePath("GP2/GP2.EXE") + "!\n\nError Patching Data File(s)!\n\n";
  for (const char *Jam : FixtureJamNames)
    Expected +=
        "Couldn't Back Up " + NativePath(std::string("GP2/GAMEJAMS/") + Jam + ".JAM") + "!\n\n";
  Expected += BannerText + FailureVerdict + UsageText;
  ASSERT_GE(R.Stderr.size(), Expected.size());
  EXPECT_EQ(R.Stderr.substr(R.Stderr.size() - Expected.size()), Expected);
  EXPECT_TRUE(TreeContents(S.Work.Path) == Before);
}

// A game file made read-only after the install is put back as the install writes one: the
// mark is cleared first.
TEST(Backup, RestoreOverAReadOnlyGameFile) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2", "-C", "-H", "-T"}).Status, 0);
  SetMode(S.Work / NativePath("GP2/GP2.EXE"), 0444);
  const RunResult R = S.Velmora({"--restore-original", "GP2"});
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  EXPECT_TRUE(S.GameFiles() == Pristine);
  EXPECT_NE(ModeOf(S.Work / NativePath("GP2/GP2.EXE")) & 0200, 0);
}
} // namespace
