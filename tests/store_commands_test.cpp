// store_commands_test.cpp - --restore, --restore-original, --history and --status as functions
// (their records, their refusals' kinds, a restore stopped at its safe points) and through the
// real velmora (what each answers for a folder that is no installation, and --status's exit
// status)
#include <gtest/gtest.h>

#include <functional>

#include "commands/history.h"
#include "commands/restore.h"
#include "support/store_scene.h"

namespace {
namespace fs = std::filesystem;
using FakeRun = StoreScene::FakeRun;

// Every message as it came, and each file done with.
struct Recorder : Reporter {
  // Say's and Print's texts are kept apart and joined with nothing between them, so a test can
  // compare the whole output of each, line ends included.
  std::string Said, Printed;
  std::vector<std::string> Files;
  void Say(const std::string &Text) override { Said += Text; }
  void Print(const std::string &Text) override { Printed += Text; }
  void Banner() override {}
  void Usage() override {}
  void File(const FileOutcome &Done) override { Files.push_back(Done.Shown); }
};

// A file put back by a restore is reported with the kind FilePatched too. Another kind fails the
// test, but the path is still listed, so the caller's comparison also shows which files came.
std::vector<std::string> Shown(const CommandResult &Done) {
  std::vector<std::string> Paths;
  for (const FileOutcome &File : Done.Files) {
    EXPECT_EQ(File.Kind, FilePatched) << File.Shown;
    Paths.push_back(File.Shown);
  }
  return Paths;
}

// XOR with 0xff changes the byte whatever it held and leaves the size alone, so only a look at the
// content can notice it. At must lie inside the file, since the index is not checked.
void Flip(const std::string &Path, size_t At) {
  std::vector<uint8_t> Bytes = ReadWholeFile(Path);
  Bytes[At] ^= 0xff;
  WriteWholeFile(Path, Bytes);
}

// A restore gives back each file it put back, as its lines name them, and the run it undid.
TEST(StoreCommands, ARestoreReturnsEachFilePutBack) {
  StoreScene S;
  const auto Pristine = S.GameFiles();
  // Three JAMs and, by the true, F1GSTATE.SAV go with GP2.EXE: 1 + 3 + 1 = 5 files. The second
  // run, with 1 and false, changes 1 + 1 = 2.
  ASSERT_EQ(S.Install({{4096}, 1, 3, true}, "FIRST.GP2"), RunEnd::Recorded);
  const auto AfterFirst = S.GameFiles();
  ASSERT_EQ(S.Install({{4096, 200000}, 2, 1, false}, "SECOND.GP2"), RunEnd::Recorded);

  Recorder Undo;
  // The 0 asks for the newest run to be undone, where the 1 further down asks for the files as
  // they were before velmora. The empty function means that nobody asks the restore to stop.
  const RestoreResult Back = Restore({S.Game, 0, {}}, Undo);
  EXPECT_EQ(Back.Done.Status, 0) << Undo.Said;
  EXPECT_FALSE(Back.Done.Refusal);
  // The second run changed GP2.EXE and one JAM only.
  const std::vector<std::string> Second = {
      S.Path("GP2.EXE"), S.Path(std::string("GAMEJAMS/") + FixtureJamNames[0] + ".JAM")};
  EXPECT_EQ(Shown(Back.Done), Second);
  EXPECT_EQ(Undo.Files, Second);
  EXPECT_EQ(Back.CarSet, "SECOND.GP2");
  // Two runs were recorded and one is now undone, which leaves one.
  EXPECT_EQ(Back.RunsBefore, 1u);
  EXPECT_EQ(Undo.Said, "");
  EXPECT_EQ(Undo.Printed, Second[0] + " restored\n" + Second[1] + " restored\n" +
                              "2 files as they were before the run of SECOND.GP2 at " + Back.Time +
                              "\n1 runs are recorded before it: --restore again "
                              "undoes the one before.\n");
  EXPECT_TRUE(S.GameFiles() == AfterFirst);

  Recorder All;
  // The first run is still in place here, so all five of its files differ from the originals and
  // are put back.
  const RestoreResult Original = Restore({S.Game, 1, {}}, All);
  EXPECT_EQ(Original.Done.Status, 0) << All.Said;
  EXPECT_EQ(Shown(Original.Done).size(), 5u); // GP2.EXE, F1GSTATE.SAV and three JAMs
  EXPECT_EQ(All.Files, Shown(Original.Done));
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// Asked to stop, a restore stops where no file is half put back, and says nothing more: before
// the first write, or once every file is in place.
TEST(StoreCommands, ARestoreAskedToStopStopsAtASafePoint) {
  // With 1 the first question is already answered yes, before any write. With 2 the first answer
  // is no and the second yes, by which time the files are back.
  for (const int StopAt : {1, 2}) {
    SCOPED_TRACE(StopAt);
    StoreScene S;
    const auto Pristine = S.GameFiles();
    ASSERT_EQ(S.Install({}), RunEnd::Recorded);
    const auto Installed = S.GameFiles();
    int Asked = 0;
    Recorder Report;
    const RestoreResult Result = Restore({S.Game, 0, [&] { return ++Asked >= StopAt; }}, Report);
    EXPECT_EQ(Result.Interrupted, 1);
    // The status is 1 even when every file was put back, so only Files tells the two stops apart.
    EXPECT_EQ(Result.Done.Status, 1);
    EXPECT_EQ(Report.Said + Report.Printed, "");
    // An equal count shows that nothing is asked after a yes, and for 2 that no question comes
    // between one file and the next, where a stop would leave the game partly restored.
    EXPECT_EQ(Asked, StopAt);
    EXPECT_EQ(Result.Done.Files.size(), StopAt == 1 ? 0u : 5u);
    EXPECT_TRUE(S.GameFiles() == (StopAt == 1 ? Installed : Pristine));
  }
}

// The journal and the state as records: the Studio's JSON is made of these.
TEST(StoreCommands, HistoryAndStatusAsRecords) {
  StoreScene S;
  ASSERT_EQ(S.Install({{4096}, 1, 2, true}, "FIRST.GP2"), RunEnd::Recorded);
  ASSERT_EQ(S.Install({{4096}, 2, 1, false}, "SECOND.GP2"), RunEnd::Recorded);
  Recorder Quiet;
  const HistoryResult H = History({S.Game}, Quiet);
  ASSERT_EQ(H.Done.Status, 0) << Quiet.Said;
  EXPECT_TRUE(H.HasOriginal);
  ASSERT_EQ(H.Runs.size(), 2u);
  // History lists the newest run first, the reverse of StoreSession::Runs, where the newest is at
  // the back.
  const HistoryRun &Newest = H.Runs[0], &Oldest = H.Runs[1];
  EXPECT_EQ(Newest.Number, 2);
  EXPECT_EQ(Newest.CarSet, "SECOND.GP2");
  EXPECT_EQ(Newest.Options, "-F");
  // A run's Files are paths relative to the game directory with forward slashes, while
  // FirstChanged is the full path as S.Path gives it.
  EXPECT_EQ(Newest.Files, (std::vector<std::string>{"GP2.EXE", std::string("GAMEJAMS/") +
                                                                   FixtureJamNames[0] + ".JAM"}));
  EXPECT_EQ(Newest.Match, GameMatch::AsLeft);
  EXPECT_EQ(Newest.FirstChanged, "");
  EXPECT_EQ(Oldest.Files.size(), 4u);
  // The second run wrote GP2.EXE again, so the first run's result is no longer there. For an older
  // run this is the usual answer and leaves the history's own status at 0.
  EXPECT_EQ(Oldest.Match, GameMatch::Changed);
  EXPECT_EQ(Oldest.FirstChanged, S.Path("GP2.EXE"));

  StatusResult St = GameStatus({S.Game}, Quiet);
  EXPECT_EQ(St.Done.Status, 0);
  EXPECT_TRUE(St.Installed);
  EXPECT_EQ(St.Newest.Number, 2);
  EXPECT_EQ(St.Match, GameMatch::AsLeft);
  // This JAM belongs to the newest run, which is the one GameStatus compares the game with.
  Flip(S.Path(std::string("GAMEJAMS/") + FixtureJamNames[0] + ".JAM"), 3);
  St = GameStatus({S.Game}, Quiet);
  // A changed file gives status 1 without a Refusal: it is an answer, not an error. A caller that
  // needs to tell the two apart must look at Refusal.
  EXPECT_EQ(St.Done.Status, 1);
  EXPECT_FALSE(St.Done.Refusal);
  EXPECT_EQ(St.Match, GameMatch::Changed);
  EXPECT_EQ(St.FirstChanged, S.Path(std::string("GAMEJAMS/") + FixtureJamNames[0] + ".JAM"));
}

// Each refusal carries its kind, whatever its text holds: a missing folder whose name says
// "outside" is not found, not outside.
TEST(StoreCommands, RefusalsCarryTheirKind) {
  enum Command { RestoreRun, StatusOf, HistoryOf };
  struct Case {
    const char *Name;
    std::function<std::string(StoreScene &)> Arrange; // the game directory to ask about
    Command Ask;
    HostErrorKind Kind;
  };
  const auto Missing = [](StoreScene &S) { return S.Work / "outside-the-game"; };
  // EXPECT_EQ and not ASSERT_EQ, because a failed ASSERT returns without a value and this lambda
  // has to return a string.
  const auto Installed = [](StoreScene &S) {
    EXPECT_EQ(S.Install({}), RunEnd::Recorded);
    return S.Game;
  };
  const auto Damaged = [&](StoreScene &S) {
    Installed(S);
    WriteWholeFile(S.Path("VELMORA.BAK/RUNS/1/RECORD.TXT"), {'x', '\n'});
    return S.Game;
  };
  const Case Cases[] = {
      {"status of a missing folder", Missing, StatusOf, HostErrorKind::NotFound},
      {"history of a missing folder", Missing, HistoryOf, HostErrorKind::NotFound},
      {"restore of a missing folder", Missing, RestoreRun, HostErrorKind::NotFound},
      {"history of a file", [](StoreScene &S) { return S.Path("GP2.EXE"); }, HistoryOf,
       HostErrorKind::NotFound},
      {"restore with no run recorded", [](StoreScene &S) { return S.Game; }, RestoreRun,
       HostErrorKind::NotFound},
      {"history of a damaged record", Damaged, HistoryOf, HostErrorKind::Damaged},
      {"restore of a damaged record", Damaged, RestoreRun, HostErrorKind::Damaged},
      {"restore of a backup that does not match",
       [&](StoreScene &S) {
         Installed(S);
         // The game's files still match the run here, so only the check of the backup copy itself
         // can refuse.
         Flip(S.Path("VELMORA.BAK/RUNS/1/F1GSTATE.SAV"), 1);
         return S.Game;
       },
       RestoreRun, HostErrorKind::Damaged},
      {"restore over a file changed since the run",
       [&](StoreScene &S) {
         Installed(S);
         // The other way round: the backup is whole and the game's file has changed. That is
         // Refused and not Damaged, as undoing would overwrite somebody else's change.
         Flip(S.Path("F1GSTATE.SAV"), 50);
         return S.Game;
       },
       RestoreRun, HostErrorKind::Refused},
      {"status of a VELMORA.BAK that is a file",
       [](StoreScene &S) {
         WriteWholeFile(S.Path("VELMORA.BAK"), {'x'});
         return S.Game;
       },
       StatusOf, HostErrorKind::NotRegular},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    StoreScene S;
    const std::string Game = c.Arrange(S);
    Recorder Report;
    // Taken after Arrange, so that the damage done on purpose is part of it and the comparison at
    // the end shows only what the command did.
    const auto Before = S.Everything();
    const CommandResult Done = c.Ask == RestoreRun ? Restore({Game, 0, {}}, Report).Done
                               : c.Ask == StatusOf ? GameStatus({Game}, Report).Done
                                                   : History({Game}, Report).Done;
    EXPECT_EQ(Done.Refusal.Kind, c.Kind) << Done.Refusal.Why;
    EXPECT_EQ(Done.Status, 1);
    EXPECT_TRUE(Done.Files.empty());
    // The whole text is compared, so the reason is said once and nothing follows it.
    EXPECT_EQ(Report.Said, "velmora: " + Done.Refusal.Why + "\n");
    EXPECT_EQ(Report.Printed, "");
    EXPECT_TRUE(S.Everything() == Before);
  }
}

// What --status and --history answer for what they are given, and --status's exit status: 1
// when a game file changed since the run it names, or since the copy velmora kept.
TEST(StoreCommands, StatusAndHistoryOnTheCommandLine) {
  // The program runs in the scene's work folder, so these names are relative to it, spelled as the
  // host spells paths.
  const std::string Game = NativePath("GP2"), Exe = NativePath("GP2/GP2.EXE");
  const std::string Save = NativePath("GP2/F1GSTATE.SAV");
  const auto NoInstallation = [](const std::string &Path) {
    return "velmora: " + Path + " is not a GP2 installation (no GP2.EXE)\n";
  };
  struct Case {
    const char *Name;
    std::function<void(const StoreScene &)> Arrange;
    std::vector<std::string> Args;
    int Status;
    std::string Stdout, Stderr;
  };
  const auto Nothing = [](const StoreScene &) {};
  const auto Installed = [](const StoreScene &S) { EXPECT_EQ(S.Install({}), RunEnd::Recorded); };
  const auto Undone = [&](const StoreScene &S) {
    Installed(S);
    // Undo returns the error, so false means it succeeded. The store then holds its original
    // copies but no run.
    EXPECT_FALSE(S.Undo());
  };
  const auto SaveChanged = [](const StoreScene &S) { Flip(S.Path("F1GSTATE.SAV"), 50); };
  const Case Cases[] = {
      {"--status of a missing folder",
       Nothing,
       {"--status", "nodir"},
       1,
       "",
       NoInstallation("nodir")},
      {"--history of a missing folder",
       Nothing,
       {"--history", "nodir"},
       1,
       "",
       NoInstallation("nodir")},
      {"--status of a file", Nothing, {"--status", Exe}, 1, "", NoInstallation(Exe)},
      {"--history of a file", Nothing, {"--history", Exe}, 1, "", NoInstallation(Exe)},
      {"--status of a game velmora never changed",
       Nothing,
       {"--status", "GP2"},
       0,
       Game + ": as before velmora (VELMORA.BAK holds no copy to compare with)\n",
       ""},
      {"--status as the run left it",
       Installed,
       {"--status", "GP2"},
       0,
       ", every game file as that run left it\n",
       ""},
      {"--status of a file changed since the run",
       [&](const StoreScene &S) {
         // The order matters: changed before the install, the save would not count as changed
         // since the run.
         Installed(S);
         SaveChanged(S);
       },
       {"--status", "GP2"},
       1,
       ", but " + Save + " has changed since\n",
       ""},
      {"--status as velmora found it",
       Undone,
       {"--status", "GP2"},
       0,
       Game + ": as before velmora, every game file as velmora found it\n",
       ""},
      {"--status of a file changed since the copy was kept",
       [&](const StoreScene &S) {
         // With the run undone there is none to compare with, so the kept copy is the measure and
         // the message names it instead.
         Undone(S);
         SaveChanged(S);
       },
       {"--status", "GP2"},
       1,
       Game + ": as before velmora, but " + Save + " differs from the copy velmora kept\n",
       ""},
      {"--history of a game velmora never changed",
       Nothing,
       {"--history", "GP2"},
       0,
       "No run of velmora is recorded in " + Game + ".\n",
       ""},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    StoreScene S;
    c.Arrange(S);
    const RunResult R = RunProgram(VELMORA_BIN, c.Args, S.Work.Path);
    EXPECT_EQ(R.Status, c.Status);
    EXPECT_EQ(R.Stderr, c.Stderr);
    // A run's line begins with its time; only its end is compared.
    const bool WholeLine =
        c.Stdout.empty() || c.Stdout.rfind(Game + ": ", 0) == 0 || c.Stdout.rfind("No run", 0) == 0;
    // For example ", every game file as that run left it\n" has neither known beginning, so only
    // the end is compared. An empty text counts as a whole line because every output ends with an
    // empty string, and unexpected output would pass.
    if (WholeLine)
      EXPECT_EQ(R.Stdout, c.Stdout);
    else
      EXPECT_TRUE(R.Stdout.ends_with(c.Stdout)) << R.Stdout;
    // Asking about a folder that is missing must not create it.
    EXPECT_FALSE(fs::exists(FsPath(S.Work / "nodir")));
  }
}
} // namespace
