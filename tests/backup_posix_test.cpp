// backup_posix_test.cpp - VELMORA.BAK against what only a POSIX host lets a test arrange:
// symbolic links in and around the game directory, a file size limit, owners, and runs killed
// with SIGKILL at random moments
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "backup/store.h"
#include "commands/install.h"
#include "support/backup_scene.h"
#include "support/random.h"
#include "support/store_scene.h"
#include "support/texts.h"

extern char **environ;

namespace {
namespace fs = std::filesystem;

// The mode of everything under Root.
std::map<std::string, int> Modes(const std::string &Root) {
  std::map<std::string, int> All;
  for (const fs::directory_entry &Entry : fs::recursive_directory_iterator(Root))
    All[Entry.path().string()] = ModeOf(Entry.path().string());
  return All;
}

// Findings 1, 4, 7 and 17: a link at a game file, at GAMEJAMS, at VELMORA.BAK or anything under
// it refuses the install or the restore before its first write, naming it; nothing outside the
// game directory changes.
TEST(BackupLinks, ALinkOnTheWayRefusesBeforeAnyWrite) {
  struct Case {
    const char *Name;
    bool InstallFirst;
    std::vector<std::string> Run;
    std::function<void(const BackupScene &, const fs::path &Outside)> Link;
    std::string Says;
  };
  const auto MoveOut = [](const std::string &Inside) {
    return [Inside](const BackupScene &S, const fs::path &Outside) {
      const fs::path Path = fs::path(S.Work.Path) / "GP2" / Inside;
      fs::rename(Path, Outside / Path.filename());
      fs::create_symlink(Outside / Path.filename(), Path);
    };
  };
  const Case Cases[] = {
      {"--restore through a GAMEJAMS that leads elsewhere",
       true,
       {"--restore", "GP2"},
       MoveOut("GAMEJAMS"),
       "velmora: nothing restored: GP2/GAMEJAMS is a link"},
      {"--restore of a backup copy that is a link",
       true,
       {"--restore", "GP2"},
       MoveOut("VELMORA.BAK/RUNS/1/GAMEJAMS/LOTUS.JAM"),
       "velmora: GP2/VELMORA.BAK/RUNS/1/GAMEJAMS/LOTUS.JAM is a link"},
      {"--restore-original of a copy that is a link",
       true,
       {"--restore-original", "GP2"},
       MoveOut("VELMORA.BAK/ORIGINAL/GP2.EXE"),
       "velmora: GP2/VELMORA.BAK/ORIGINAL/GP2.EXE is a link"},
      {"an install into a GP2.EXE that is a link",
       false,
       {"SET.GP2", "GP2"},
       MoveOut("GP2.EXE"),
       "Couldn't Back Up GP2/GP2.EXE!\nGP2/GP2.EXE is a link"},
      {"an install into a JAM that is a link",
       false,
       {"SET.GP2", "GP2"},
       MoveOut("GAMEJAMS/LOTUS.JAM"),
       "Couldn't Back Up GP2/GAMEJAMS/LOTUS.JAM!\nGP2/GAMEJAMS/LOTUS.JAM is a link"},
      {"an install with backups kept through a link",
       false,
       {"SET.GP2", "GP2"},
       [](const BackupScene &S, const fs::path &Outside) {
         fs::create_directories(fs::path(S.Work.Path) / "GP2/VELMORA.BAK/ORIGINAL");
         fs::create_directory(Outside / "JAMS");
         fs::create_directory_symlink(Outside / "JAMS",
                                      fs::path(S.Work.Path) / "GP2/VELMORA.BAK/ORIGINAL/GAMEJAMS");
       },
       "GP2/VELMORA.BAK/ORIGINAL/GAMEJAMS is a link"},
      {"an install whose VELMORA.BAK is a link",
       false,
       {"SET.GP2", "GP2"},
       [](const BackupScene &S, const fs::path &Outside) {
         fs::create_directory(Outside / "BAK");
         fs::create_directory_symlink(Outside / "BAK", fs::path(S.Work.Path) / "GP2/VELMORA.BAK");
       },
       "GP2/VELMORA.BAK is a link"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    BackupScene S;
    ScratchDir Outside;
    WriteWholeFile(Outside / "passwd", {'r', 'o', 'o', 't'});
    if (c.InstallFirst) {
      ASSERT_EQ(S.Velmora({"SET.GP2", "GP2"}).Status, 0);
    }
    c.Link(S, Outside.Path);
    // Read-only, as the game files are left after a restore: a chmod through a link shows.
    for (const fs::directory_entry &Entry : fs::recursive_directory_iterator(Outside.Path))
      if (Entry.is_regular_file()) SetMode(Entry.path().string(), 0444);
    // The lock's own file aside, which a run makes to be the only writer.
    const auto Files = [&] {
      auto Tree = TreeContents(S.Work.Path);
      Tree.erase("GP2/VELMORA.BAK/LOCK");
      return Tree;
    };
    const auto Before = Files();
    const auto OutsideBefore = TreeContents(Outside.Path);
    const auto ModesBefore = Modes(Outside.Path);
    const RunResult R = S.Velmora(c.Run);
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Stderr.find(c.Says), std::string::npos) << R.Stderr;
    EXPECT_EQ(R.Stderr.find("Patched!"), std::string::npos) << R.Stderr;
    EXPECT_TRUE(Files() == Before);
    EXPECT_TRUE(TreeContents(Outside.Path) == OutsideBefore);
    EXPECT_TRUE(Modes(Outside.Path) == ModesBefore);
  }
}

// The same refusals as the commands return them: of the kind Link, or NotRegular for a FIFO,
// whatever their text says.
TEST(BackupLinks, TheRefusalsAreOfTheirKind) {
  struct Case {
    const char *Name;
    const char *Inside; // under GP2, moved out and linked, or made a FIFO
    bool Fifo;
    HostErrorKind Kind;
  };
  const Case Cases[] = {
      {"GAMEJAMS a link", "GAMEJAMS", false, HostErrorKind::Link},
      {"VELMORA.BAK a link", "VELMORA.BAK", false, HostErrorKind::Link},
      {"a backup copy a link", "VELMORA.BAK/RUNS/1/F1GSTATE.SAV", false, HostErrorKind::Link},
      {"a FIFO in the store", "VELMORA.BAK/RUNS/1/FIFO", true, HostErrorKind::NotRegular},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    StoreScene S;
    ASSERT_EQ(S.Install({}), RunEnd::Recorded);
    ScratchDir Outside;
    const fs::path Path = FsPath(S.Path(c.Inside));
    if (c.Fifo) {
      ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
    } else {
      fs::rename(Path, fs::path(Outside.Path) / Path.filename());
      fs::create_symlink(fs::path(Outside.Path) / Path.filename(), Path);
    }
    StoreSession Session;
    std::vector<std::string> Restored;
    RunRecord Undone;
    HostError Error = OpenStore(S.Game, false, Session);
    if (!Error) Error = UndoNewestRun(Session, Undone, Restored);
    EXPECT_EQ(Error.Kind, c.Kind) << Error.Why;
    EXPECT_TRUE(Restored.empty());
  }
}

// A run's folder swapped for a link between its record and its completion: the record is not
// written through it, and as it cannot be completed it keeps every backup it names, those of
// the files the run left as they were too (the JAMs of a run that failed at its pictures), and
// still undoes the run.
TEST(BackupLinks, ARecordIsNeverWrittenThroughAFolderSwappedForALink) {
  StoreScene S;
  ScratchDir Outside;
  const auto Pristine = S.GameFiles();
  StoreSession Session;
  ASSERT_TRUE(Taken(OpenStore(S.Game, true, Session)));
  const StoreScene::FakeRun Run;
  ASSERT_TRUE(Taken(RecordRun(Session, "SET.GP2", "", S.Plan(Run))));
  S.Write({Run.Offsets, Run.Value, 0, Run.Save});
  const fs::path Folder = FsPath(S.Path("VELMORA.BAK/RUNS/1"));
  fs::rename(Folder, fs::path(Outside.Path) / "1");
  fs::create_directory_symlink(fs::path(Outside.Path) / "1", Folder);
  const auto Before = TreeContents(Outside.Path);
  RunEnd End = RunEnd::Recorded;
  const HostError Error = CompleteRun(Session, End);
  EXPECT_EQ(Error.Kind, HostErrorKind::Link) << Error.Why;
  EXPECT_EQ(End, RunEnd::NotCompleted);
  EXPECT_EQ(Error.Why.rfind("The record of this run is not complete: ", 0), 0u) << Error.Why;
  EXPECT_NE(Error.Why.find("; every backup it names is kept"), std::string::npos) << Error.Why;
  EXPECT_TRUE(TreeContents(Outside.Path) == Before);
  fs::remove(Folder);
  fs::rename(fs::path(Outside.Path) / "1", Folder);
  Session = StoreSession{};
  S.Undo();
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// Finding 20: a backup that cannot be made (here a file size limit below GP2.EXE's size) stops
// the run before its first write, naming the copy and the system's reason.
TEST(BackupNoRoom, ABackupThatCannotBeMadeStopsTheRun) {
  BackupScene S;
  const auto Before = S.GameFiles();
  // Finding 12: the dry run says the same, before the real run is tried.
  const RunResult Dry = RunProgram(
      "/bin/sh",
      {"-c", "trap '' XFSZ; ulimit -f 4000 && exec \"$0\" SET.GP2 GP2 --dry-run", VELMORA_BIN},
      S.Work.Path);
  EXPECT_NE(Dry.Stderr.find("Couldn't Back Up GP2/GP2.EXE!\ncannot write: File too large (this "
                            "program may write files of "),
            std::string::npos)
      << Dry.Stderr;
  EXPECT_NE(Dry.Stdout.find("The real run would not patch all"), std::string::npos) << Dry.Stdout;
  // 4000 blocks of 512 or 1024 bytes, whichever the shell counts: far below 5.7 MB.
  const RunResult R = RunProgram(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 4000 && exec \"$0\" SET.GP2 GP2", VELMORA_BIN},
      S.Work.Path);
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Stderr.find("Couldn't Back Up GP2/GP2.EXE!\ncannot write: File too large\n\n"),
            std::string::npos)
      << R.Stderr;
  EXPECT_EQ(R.Stderr.find("Patched!"), std::string::npos) << R.Stderr;
  EXPECT_EQ(R.Stderr.find("velmora --restore"), std::string::npos) << R.Stderr;
  EXPECT_TRUE(S.GameFiles() == Before);
}

// Finding 13: the store keeps the owner and the mode a game file had before the run and puts
// them back, whatever they were changed to since (here by the install itself, which makes a
// file writable to patch it, and then by hand). The owner only where the restore may give it.
TEST(BackupOwner, ARestorePutsBackOwnerAndMode) {
  for (const char *Command : {"--restore", "--restore-original"}) {
    SCOPED_TRACE(Command);
    BackupScene S;
    const std::string Exe = S.Work / "GP2/GP2.EXE";
    const int User = UnprivilegedUser();
    if (User >= 0) {
      ASSERT_EQ(chown(Exe.c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User)), 0);
    }
    SetMode(Exe, 0440);
    ASSERT_EQ(S.Velmora({"SET.GP2", "GP2", "-C", "-H", "-T"}).Status, 0);
    ASSERT_EQ(chown(Exe.c_str(), geteuid(), getegid()), 0);
    SetMode(Exe, 0600);
    ASSERT_EQ(S.Velmora({Command, "GP2"}).Status, 0);
    struct stat St;
    ASSERT_EQ(stat(Exe.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0440u);
    if (User >= 0) {
      EXPECT_EQ(St.st_uid, static_cast<uid_t>(User));
      EXPECT_EQ(St.st_gid, static_cast<gid_t>(User));
    }
  }
}

// Starts velmora with Args in WorkDir in a process group of its own, its output thrown away.
pid_t StartVelmora(const std::vector<std::string> &Args, const std::string &WorkDir) {
  std::vector<std::string> All = {VELMORA_BIN};
  All.insert(All.end(), Args.begin(), Args.end());
  std::vector<char *> Argv;
  for (std::string &Arg : All)
    Argv.push_back(Arg.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&Actions, WorkDir.c_str());
  posix_spawnattr_t Attributes;
  posix_spawnattr_init(&Attributes);
  posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&Attributes, 0);
  pid_t Child = -1;
  posix_spawn(&Child, VELMORA_BIN, &Actions, &Attributes, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  posix_spawnattr_destroy(&Attributes);
  return Child;
}

// The converter velmora runs now, 0 when none.
pid_t ConverterOf(pid_t Velmora) {
  const std::string Children =
      "/proc/" + std::to_string(Velmora) + "/task/" + std::to_string(Velmora) + "/children";
  long Pid = 0;
  std::ifstream(Children) >> Pid;
  return static_cast<pid_t>(Pid);
}

// Whether a process of the group Group is alive, a zombie (ended, not yet reaped) aside.
bool AliveInGroup(pid_t Group) {
  for (const fs::directory_entry &Entry : fs::directory_iterator("/proc")) {
    std::ifstream In(Entry.path() / "stat");
    std::string Stat;
    if (!std::getline(In, Stat)) continue;
    const size_t Name = Stat.rfind(')');
    if (Name == std::string::npos) continue;
    std::istringstream Fields(Stat.substr(Name + 1));
    char State = 0;
    long Parent = 0, ItsGroup = 0;
    if (Fields >> State >> Parent >> ItsGroup && ItsGroup == Group && State != 'Z') return true;
  }
  return false;
}

// Runs killed with SIGKILL at random moments: velmora alone (its converter must end with it),
// its converter alone, or both at once. Each round is followed by --restore, as often as there
// are records, and gives the original game files back byte for byte. A small fixture: each run
// exports a few pictures at most, as the options of the round say.
// Under the sanitizers every run is several times slower: a fifth of the rounds keeps the test
// within its time there, and the plain build runs them all.
#ifdef __SANITIZE_ADDRESS__
constexpr int KilledRounds = 20;
#else
constexpr int KilledRounds = 100;
#endif

TEST(BackupKilled, EveryKilledRunIsUndoneToTheOriginal) {
  BackupScene S;
  const auto Pristine = S.GameFiles();
  const std::vector<std::vector<std::string>> Asks = {
      {"-C", "-T"}, {"-D", "-G", "-C"}, {"-H", "-T"}, {"-D", "-G", "-H"}};
  // How long a whole run takes here, to kill within it.
  int Whole = 0;
  for (const std::vector<std::string> &Ask : Asks) {
    std::vector<std::string> Args = {"SET.GP2", "GP2"};
    Args.insert(Args.end(), Ask.begin(), Ask.end());
    const auto Start = std::chrono::steady_clock::now();
    ASSERT_EQ(S.Velmora(Args).Status, 0);
    Whole = std::max(Whole, static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                 std::chrono::steady_clock::now() - Start)
                                                 .count()));
    ASSERT_EQ(S.Velmora({"--restore", "GP2"}).Status, 0);
  }
  FixtureRandom Random(11);
  enum Target { Velmora, Converter, Both };
  for (int Round = 0; Round < KilledRounds; ++Round) {
    SCOPED_TRACE(Round);
    // One or two runs, the last of them killed.
    const int Runs = Random.Between(1, 2);
    const Target Kill = static_cast<Target>(Random.Between(0, 2));
    const std::vector<std::string> &Ask = Asks[static_cast<size_t>(Random.Between(0, 3))];
    for (int Run = 0; Run < Runs; ++Run) {
      std::vector<std::string> Args = {Run % 2 ? "OTHER.GP2" : "SET.GP2", "GP2"};
      Args.insert(Args.end(), Ask.begin(), Ask.end());
      if (Run + 1 < Runs) {
        ASSERT_EQ(S.Velmora(Args).Status, 0);
        continue;
      }
      const pid_t Child = StartVelmora(Args, S.Work.Path);
      ASSERT_GT(Child, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(Random.Between(0, Whole)));
      // The converter at work then, if any; without one, velmora is killed instead.
      const pid_t Working = Kill == Velmora ? 0 : ConverterOf(Child);
      if (Working > 0) kill(Working, SIGKILL);
      if (Kill != Converter || Working <= 0) kill(Kill == Both ? -Child : Child, SIGKILL);
      int Status = 0;
      waitpid(Child, &Status, 0);
      // A converter ends with velmora. Should one outlive it, the test fails rather than leave it
      // running.
      int Outlived = 1;
      for (int Wait = 0; Wait < 200 && Outlived; ++Wait) {
        Outlived = AliveInGroup(Child);
        if (Outlived) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      kill(-Child, SIGKILL);
      EXPECT_FALSE(Outlived && Kill == Velmora) << "a converter outlived velmora";
    }
    int Undone = 0;
    for (RunResult R; (R = S.Velmora({"--restore", "GP2"})).Status == 0; ++Undone)
      ASSERT_LE(Undone, Runs) << R.Stdout;
    const RunResult Last = S.Velmora({"--restore", "GP2"});
    EXPECT_NE(Last.Stderr.find("nothing to undo"), std::string::npos) << Last.Stderr;
    ASSERT_TRUE(S.GameFiles() == Pristine) << "after " << Undone << " restores";
  }
}
// Finding 7: a run whose record cannot be completed after its last write says so, with the
// --restore line and a failing status, never "Nothing changed" nor success; its backups undo it.
TEST(BackupNoRoom, ARunWhoseRecordCannotBeCompletedSaysHowToUndoIt) {
  struct TextReporter : Reporter {
    std::string Text;
    void Say(const std::string &Line) override { Text += Line; }
    void Print(const std::string &Line) override { Text += Line; }
    void Banner() override {}
    void Usage() override { Text += UsageText; }
  };
  BackupScene S;
  const auto Pristine = S.GameFiles();
  const fs::path OldDir = fs::current_path();
  fs::current_path(FsPath(S.Work.Path));
  CarSet Set;
  InstallRequest Request;
  Request.Read = ReadCarSet("SET.GP2", &Set);
  Request.Set = &Set;
  Request.Game = "GP2";
  const fs::path Folder = FsPath(S.Work / "GP2/VELMORA.BAK/RUNS/1");
  // The converter leaves every JAM as it was; at the last picture the run's folder is swapped
  // for a link, where the store writes nothing.
  int Calls = 0;
  Request.Convert = [&](const std::string &, const std::vector<std::string> &, std::string *) {
    if (++Calls == 19) {
      fs::rename(Folder, FsPath(S.Work / "AWAY"));
      fs::create_directory_symlink(FsPath(S.Work / "AWAY"), Folder);
    }
    return 0;
  };
  TextReporter Report;
  const InstallResult Result = Install(Request, Report);
  fs::current_path(OldDir);
  ASSERT_EQ(Calls, 19) << Report.Text;
  fs::remove(Folder);
  fs::rename(FsPath(S.Work / "AWAY"), Folder);
  EXPECT_EQ(Result.Status(), 1) << Report.Text;
  EXPECT_EQ(Result.BackupsMade, 1);
  EXPECT_NE(Report.Text.find("The record of this run is not complete: "), std::string::npos)
      << Report.Text;
  EXPECT_NE(Report.Text.find(RestoreHint("GP2")), std::string::npos) << Report.Text;
  EXPECT_EQ(Report.Text.find("Nothing changed"), std::string::npos) << Report.Text;
  EXPECT_EQ(Report.Text.find(SuccessVerdict), std::string::npos) << Report.Text;
  EXPECT_EQ(Report.Text.find(UsageText), std::string::npos) << Report.Text;
  ASSERT_EQ(S.Velmora({"--restore", "GP2"}).Status, 0);
  EXPECT_TRUE(S.GameFiles() == Pristine);
}
} // namespace
