// backup_test.cpp - VELMORA.BAK through the real velmora and gp2jam: the record an install
// keeps, --restore undoing the runs one by one, --restore-original, --history and --status
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "backup/store.h"
#include "support/backup_scene.h"
#include "support/install_fixture.h"
#include "support/texts.h"

namespace {
namespace fs = std::filesystem;

// The 21 files an install with everything on writes, as the records name them.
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

StoreSession Read(const BackupScene &S) {
  StoreSession Session;
  const HostError Error = ReadStore(S.Work / "GP2", Session);
  EXPECT_FALSE(Error) << Error.Why;
  return Session;
}

TEST(Backup, InstallThenRestoreOriginalPutsEveryFileBack) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2"}).Status, 0);
  const auto Installed = S.GameFiles();
  for (const std::string &Name : WrittenFiles())
    EXPECT_NE(Installed.at(Name), Pristine.at(Name)) << Name << " was not patched";

  // ORIGINAL holds the files as they were; the run's record names each with its state before
  // and after, a JAM's old content a hard link in the run's folder.
  const StoreSession Store = Read(S);
  ASSERT_EQ(Store.Original.Entries.size(), WrittenFiles().size());
  ASSERT_EQ(Store.Runs.size(), 1u);
  const RunRecord &Run = Store.Runs[0];
  EXPECT_EQ(Run.Number, 1);
  EXPECT_EQ(Run.CarSet, "SET.GP2");
  EXPECT_NE(Run.Time.find(" UTC"), std::string::npos);
  ASSERT_EQ(Run.Files.size(), WrittenFiles().size());
  for (const RecordedFile &File : Run.Files) {
    SCOPED_TRACE(File.RelativePath);
    EXPECT_EQ(File.Before.Size, static_cast<int64_t>(Pristine.at(File.RelativePath).size()));
    EXPECT_EQ(File.Before.Hash.size(), 32u);
    EXPECT_EQ(File.After.Size, static_cast<int64_t>(Installed.at(File.RelativePath).size()));
    EXPECT_EQ(ReadWholeFile(S.Kept("ORIGINAL", File.RelativePath)), Pristine.at(File.RelativePath));
    // The data files are patched in place: the record keeps the bytes written over.
    const bool Data = File.RelativePath.find('/') == std::string::npos;
    EXPECT_EQ(File.Patched, Data);
    if (Data) {
      EXPECT_FALSE(File.Ranges.empty());
    } else {
      EXPECT_EQ(ReadWholeFile(S.Kept("RUNS/1", File.RelativePath)), Pristine.at(File.RelativePath));
    }
  }
  const RunResult R = S.Velmora({"--restore-original", "GP2"});
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr, "");
  EXPECT_EQ(R.Stdout, RestoredLines("21 files as they were before velmora first changed them\n"));
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// The journal over three installs and three restores: --history lists the runs newest first,
// --status names what is installed, and each --restore steps one run back.
TEST(Backup, HistoryAndStatusOverThreeInstallsAndThreeRestores) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  const std::vector<std::vector<std::string>> Installs = {
      {"SET.GP2", "GP2"}, {"OTHER.GP2", "GP2", "-C", "-H", "-T"}, {"SET.GP2", "GP2", "-F"}};
  std::vector<std::map<std::string, std::vector<uint8_t>>> States = {Pristine};
  for (const std::vector<std::string> &Args : Installs) {
    const RunResult R = S.Velmora(Args);
    ASSERT_EQ(R.Status, 0) << R.Stderr;
    States.push_back(S.GameFiles());
  }
  const std::string Game = NativePath("GP2");
  RunResult H = S.Velmora({"--history", "GP2"});
  EXPECT_EQ(H.Status, 0) << H.Stderr;
  const std::vector<std::string> Expected = {
      "3  ", "SET.GP2  21 files changed  the game files are as it left them\n",
      "2  ", "OTHER.GP2  2 files changed  changed since: " + NativePath("GP2/GP2.EXE") + "\n",
      "1  ", "SET.GP2  21 files changed  changed since: "};
  size_t At = 0;
  for (const std::string &Part : Expected) {
    const size_t Found = H.Stdout.find(Part, At);
    ASSERT_NE(Found, std::string::npos) << Part << " in\n" << H.Stdout;
    At = Found + Part.size();
  }
  RunResult St = S.Velmora({"--status", "GP2"});
  EXPECT_EQ(St.Status, 0);
  EXPECT_EQ(St.Stdout.substr(0, Game.size() + 11), Game + ": SET.GP2, ");
  EXPECT_NE(St.Stdout.find("(run 3), every game file as that run left it\n"), std::string::npos)
      << St.Stdout;

  for (int Step = 3; Step >= 1; --Step) {
    SCOPED_TRACE(Step);
    const RunResult R = S.Velmora({"--restore", "GP2"});
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    EXPECT_TRUE(S.GameFiles() == States[static_cast<size_t>(Step - 1)]);
  }
  St = S.Velmora({"--status", "GP2"});
  EXPECT_EQ(St.Stdout, Game + ": as before velmora, every game file as velmora found it\n");
  H = S.Velmora({"--history", "GP2"});
  EXPECT_EQ(H.Stdout, "No run of velmora is recorded in " + Game + ".\n");
  const RunResult None = S.Velmora({"--restore", "GP2"});
  EXPECT_EQ(None.Status, 1);
  EXPECT_EQ(None.Stderr, "velmora: no run of velmora is recorded in GP2: nothing to undo\n");
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// Finding 18: the same car set twice changes nothing the second time, and says so; one restore
// still gives the game before the first.
TEST(Backup, TheSameCarSetTwiceAddsNoRecord) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2"}).Status, 0);
  const RunResult Again = S.Velmora({"SET.GP2", "GP2"});
  EXPECT_EQ(Again.Status, 0);
  EXPECT_NE(Again.Stderr.find("Nothing changed: GP2 already holds this car set.\n"),
            std::string::npos)
      << Again.Stderr;
  EXPECT_EQ(Read(S).Runs.size(), 1u);
  ASSERT_EQ(S.Velmora({"--restore", "GP2"}).Status, 0);
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// Finding 2: two installs at once into one game directory. One waits for the other; ORIGINAL
// holds the game as it was, and two restores give it back.
TEST(Backup, TwoInstallsAtOnceOneWaits) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  RunResult First, Second;
  std::thread A([&] { First = S.Velmora({"SET.GP2", "GP2"}); });
  std::thread B([&] { Second = S.Velmora({"OTHER.GP2", "GP2", "-F"}); });
  A.join();
  B.join();
  const std::string Busy = "another velmora is working on GP2";
  for (const RunResult *R : {&First, &Second})
    EXPECT_TRUE(R->Status == 0 || R->Stderr.find(Busy) != std::string::npos) << R->Stderr;
  for (const std::string &Name : WrittenFiles())
    EXPECT_EQ(ReadWholeFile(S.Kept("ORIGINAL", Name)), Pristine.at(Name)) << Name;
  while (S.Velmora({"--restore", "GP2"}).Status == 0) {
  }
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// Findings 8 and 10: while another velmora holds the game's lock, a --no-backup run (with a
// store and without one), a dry run, --history and --status wait for it and then give up,
// changing nothing, rather than write beside it or read a run half done.
TEST(Backup, EveryRunWaitsForTheOneLock) {
  struct Case {
    const char *Name;
    bool Store;
    std::vector<std::string> Args;
  };
  const Case Cases[] = {
      {"--no-backup", true, {"SET.GP2", "GP2", "--no-backup"}},
      {"--no-backup without a store", false, {"SET.GP2", "GP2", "--no-backup"}},
      {"--dry-run", true, {"SET.GP2", "GP2", "--dry-run"}},
      {"--dry-run without a store", false, {"SET.GP2", "GP2", "--dry-run"}},
      {"--history", true, {"--history", "GP2"}},
      {"--status", true, {"--status", "GP2"}},
  };
  std::vector<std::unique_ptr<BackupScene>> Scenes;
  std::vector<StoreSession> Held(std::size(Cases));
  std::vector<RunResult> Results(std::size(Cases));
  std::vector<std::thread> Runs;
  for (size_t i = 0; i < std::size(Cases); ++i) {
    Scenes.push_back(std::make_unique<BackupScene>());
    const BackupScene &S = *Scenes.back();
    if (Cases[i].Store) {
      ASSERT_EQ(S.Velmora({"OTHER.GP2", "GP2"}).Status, 0);
    }
    const std::string Game = S.Work / "GP2";
    ASSERT_FALSE(Cases[i].Store ? OpenStore(Game, true, Held[i])
                                : GameLockOf(Game, HostLockKind::Exclusive, Held[i]));
  }
  std::vector<std::map<std::string, std::vector<uint8_t>>> Before;
  for (const auto &S : Scenes)
    Before.push_back(S->GameFiles());
  for (size_t i = 0; i < std::size(Cases); ++i)
    Runs.emplace_back([&, i] { Results[i] = Scenes[i]->Velmora(Cases[i].Args); });
  for (std::thread &Run : Runs)
    Run.join();
  for (size_t i = 0; i < std::size(Cases); ++i) {
    SCOPED_TRACE(Cases[i].Name);
    EXPECT_EQ(Results[i].Status, 1) << Results[i].Stderr;
    EXPECT_NE(Results[i].Stderr.find("another velmora is working on GP2"), std::string::npos)
        << Results[i].Stderr;
    EXPECT_TRUE(Scenes[i]->GameFiles() == Before[i]);
  }
}

// Finding 9: a --no-backup run into a game with a store is noted there, so --status and
// --history say it is what is installed, and --restore-original does not call the JAMs it
// changed before velmora kept them "as before velmora".
TEST(Backup, ARunWithoutBackupsIsNotedInTheStore) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  // The data alone first: ORIGINAL holds no JAM.
  ASSERT_EQ(S.Velmora({"OTHER.GP2", "GP2", "-C", "-H", "-T"}).Status, 0);
  ASSERT_EQ(S.Velmora({"SET.GP2", "GP2", "--no-backup"}).Status, 0);
  const RunResult Status = S.Velmora({"--status", "GP2"});
  EXPECT_EQ(Status.Status, 0);
  EXPECT_EQ(Status.Stdout.rfind("GP2: SET.GP2, installed at ", 0), 0u) << Status.Stdout;
  EXPECT_NE(Status.Stdout.find(" UTC with --no-backup, which keeps no state to compare with\n"),
            std::string::npos)
      << Status.Stdout;
  const RunResult History = S.Velmora({"--history", "GP2"});
  EXPECT_EQ(History.Stdout.rfind("-  ", 0), 0u) << History.Stdout;
  EXPECT_NE(History.Stdout.find("  SET.GP2  with --no-backup: no record, --restore does not undo "
                                "it\n1  "),
            std::string::npos)
      << History.Stdout;
  // The next run keeps the JAMs as the --no-backup run left them in ORIGINAL.
  ASSERT_EQ(S.Velmora({"OTHER.GP2", "GP2"}).Status, 0);
  const RunResult Back = S.Velmora({"--restore-original", "GP2"});
  EXPECT_EQ(Back.Status, 0) << Back.Stderr;
  EXPECT_EQ(Back.Stdout.find("before velmora first changed them"), std::string::npos)
      << Back.Stdout;
  EXPECT_NE(Back.Stdout.find("21 files as velmora first kept them; GAMEJAMS/WILLIAMS.JAM, "),
            std::string::npos)
      << Back.Stdout;
  EXPECT_NE(Back.Stdout.find(" were changed with --no-backup (the newest such run: SET.GP2 at "),
            std::string::npos)
      << Back.Stdout;
  const auto After = S.GameFiles();
  EXPECT_EQ(After.at("GP2.EXE"), Pristine.at("GP2.EXE"));
  EXPECT_NE(After.at("GAMEJAMS/WILLIAMS.JAM"), Pristine.at("GAMEJAMS/WILLIAMS.JAM"));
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

// The record with one piece of text replaced, as a hand or a hostile folder might leave it.
void ReplaceIn(const std::string &Path, const std::string &From, const std::string &To) {
  const std::vector<uint8_t> Bytes = ReadWholeFile(Path);
  std::string Text(Bytes.begin(), Bytes.end());
  const size_t At = Text.find(From);
  ASSERT_NE(At, std::string::npos) << From;
  Text.replace(At, From.size(), To);
  fs::remove(FsPath(Path));
  WriteWholeFile(Path, std::vector<uint8_t>(Text.begin(), Text.end()));
}

TEST(Backup, ARestoreRefusedWritesNothing) {
  struct Case {
    const char *Name;
    bool Install;
    std::function<void(const BackupScene &)> Damage;
    std::string Stderr; // its start
  };
  const std::string Record = NativePath("GP2/VELMORA.BAK/RUNS/1/RECORD.TXT");
  const Case Cases[] = {
      {"no backups at all", false, [](const BackupScene &) {},
       "velmora: no run of velmora is recorded in GP2: nothing to undo\n"},
      {"a copy changed", true,
       [](const BackupScene &S) {
         const std::string Copy = S.Kept("RUNS/1", "GAMEJAMS/HELMETS1.JAM");
         std::vector<uint8_t> Bytes = ReadWholeFile(Copy);
         ASSERT_GT(Bytes.size(), 100u);
         Bytes[100] ^= 1;
         fs::remove(FsPath(Copy));
         WriteWholeFile(Copy, Bytes);
       },
       "velmora: nothing restored: the backup " +
           NativePath("GP2/VELMORA.BAK/RUNS/1/GAMEJAMS/HELMETS1.JAM") +
           " is damaged: it does not match RECORD.TXT\n"},
      {"a copy missing", true,
       [](const BackupScene &S) { fs::remove(FsPath(S.Kept("RUNS/1", "GAMEJAMS/HELMETS1.JAM"))); },
       "velmora: nothing restored: the backup " +
           NativePath("GP2/VELMORA.BAK/RUNS/1/GAMEJAMS/HELMETS1.JAM") +
           " is missing or unreadable ("},
      {"a path in the record that climbs out", true,
       [](const BackupScene &S) {
         ReplaceIn(S.Kept("RUNS/1", "RECORD.TXT"), " F1GSTATE.SAV ", " ../F1GSTATE.SAV ");
       },
       "velmora: " + Record + " is damaged, line "},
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

// A file in the way of the folder: no game file is written, and the run says why once.
TEST(Backup, NoFolderForTheBackupsWritesNothing) {
  BackupScene S;
  WriteWholeFile(S.Work / NativePath("GP2/VELMORA.BAK"), {'x'});
  const auto Before = TreeContents(S.Work.Path);
  const RunResult R = S.Velmora({"SET.GP2", "GP2"});
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Stderr.find(NativePath("GP2/VELMORA.BAK") + " is not a folder"), std::string::npos)
      << R.Stderr;
  EXPECT_EQ(R.Stderr.find("Patched!"), std::string::npos) << R.Stderr;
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
}

// Finding 13: the mode (on Windows the read-only attribute) is part of what the store keeps and
// puts back: a read-only GP2.EXE, which the install makes writable to patch it, and a read-only
// JAM, are read-only again after --restore and after --restore-original.
TEST(Backup, TheModeOfEachFileIsPutBack) {
  for (const char *Command : {"--restore", "--restore-original"}) {
    SCOPED_TRACE(Command);
    BackupScene S;
    const auto Pristine = S.GameFiles();
    const std::string Exe = S.Work / NativePath("GP2/GP2.EXE");
    const std::string Jam = S.Work / NativePath("GP2/GAMEJAMS/LOTUS.JAM");
    SetMode(Exe, 0444);
    SetMode(Jam, 0444);
    ASSERT_EQ(S.Velmora({"SET.GP2", "GP2"}).Status, 0);
    EXPECT_NE(S.GameFiles(), Pristine);
    const RunResult R = S.Velmora({Command, "GP2"});
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    EXPECT_TRUE(S.GameFiles() == Pristine);
    EXPECT_EQ(ModeOf(Exe), HostMode(0444));
    EXPECT_EQ(ModeOf(Jam), HostMode(0444));
    SetMode(Exe, 0644);
    SetMode(Jam, 0644);
  }
}
} // namespace
