// run_own_copies_posix_test.cpp - what velmora writes is a file of the installation's own: the
// converter gets a private copy of each JAM (whatever it does to it, or however it ends, the
// game's JAM changes only by velmora's own rename, and the backup keeps the old file), and a
// data file shared with another folder by hard links gets a file of its own before its patch
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "host/folder.h"
#include "support/run_scene.h"

namespace {
namespace fs = std::filesystem;

// The names velmora stages beside its targets, left anywhere under Root.
std::vector<std::string> BesideNamesUnder(const fs::path &Root) {
  std::vector<std::string> Left;
  for (const fs::directory_entry &Entry : fs::recursive_directory_iterator(Root))
    if (HostIsBesideName(Entry.path().filename().string())) Left.push_back(Entry.path().string());
  return Left;
}

// Findings 3 and 4: a converter that writes in place (as a DOS one does), then fails, is killed
// or succeeds. The game's JAM holds the old bytes or the converter's finished ones, nothing
// between; the backup is never the game's file, so --restore gives the original back.
TEST(PrivateJam, WhateverTheConverterDoesTheBackupKeepsTheOldJam) {
  struct Case {
    const char *Name;
    std::vector<std::pair<const char *, std::string>> Env;
    int Status;
    bool WilliamsWritten, OthersWritten; // the JAMs hold the converter's bytes afterwards
  };
  const std::string Scribble = "written in place";
  const Case Cases[] = {
      {"in place, then success", {{"FAKE_GP2JAM_WRITE", Scribble}}, 0, true, true},
      {"in place, then failure",
       {{"FAKE_GP2JAM_WRITE", Scribble}, {"FAKE_GP2JAM_FAIL_ON", "WILLIAMS"}},
       1,
       false,
       true},
      {"in place, then killed",
       {{"FAKE_GP2JAM_WRITE", Scribble}, {"FAKE_GP2JAM_SIGNAL", "9"}},
       1,
       false,
       false},
  };
  for (const Case &c : Cases)
    for (const bool NoBackup : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (NoBackup ? ", --no-backup" : ""));
      RunScene S(MakeCarSetRecipe(3, 160), c.Env);
      const auto Before = TreeContents(S.Work / "GP2");
      std::vector<std::string> Options = {"-D", "-G", "-H", "-T"};
      if (NoBackup) Options.push_back("--no-backup");
      const RunResult R = S.Run(Options);
      EXPECT_EQ(R.Status, c.Status) << R.Stderr;
      const auto After = TreeContents(S.Work / "GP2");
      for (const auto &[Name, Bytes] : Before) {
        if (Name.rfind("VELMORA.BAK/", 0) == 0) continue;
        // The cars' JAMs only: helmets and tyres are left out.
        const bool Car = Name.rfind("GAMEJAMS/", 0) == 0 && Name.rfind("GAMEJAMS/B1", 0) != 0 &&
                         Name.rfind("GAMEJAMS/B2", 0) != 0 &&
                         Name.find("HELMETS") == std::string::npos;
        std::vector<uint8_t> Expected = Bytes;
        if (Car && (Name == "GAMEJAMS/WILLIAMS.JAM" ? c.WilliamsWritten : c.OthersWritten))
          std::copy(Scribble.begin(), Scribble.end(), Expected.begin());
        EXPECT_TRUE(After.at(Name) == Expected) << Name;
      }
      EXPECT_EQ(BesideNamesUnder(S.Work / "GP2"), std::vector<std::string>{});
      // A run that changed nothing keeps no record, and has nothing to undo.
      if (NoBackup || !c.OthersWritten) continue;
      const RunResult Undo = RunProgram(VELMORA_BIN, {"--restore", "GP2"}, S.Work.Path);
      EXPECT_EQ(Undo.Status, 0) << Undo.Stderr;
      auto Restored = TreeContents(S.Work / "GP2");
      std::erase_if(Restored, [](const auto &F) { return F.first.rfind("VELMORA.BAK/", 0) == 0; });
      EXPECT_TRUE(Restored == Before);
    }
}

// Finding 15: GAMEJAMS swapped for a link to another installation's while a picture is with the
// converter. The converter is handed its copy by name, which now leads into the other folder,
// where no such copy exists; velmora takes its own copy back through the folder it opened. The
// other installation stays byte for byte, with and without --no-backup.
TEST(PrivateJam, AGamejamsSwappedForALinkMeanwhileWritesNothingOutside) {
  for (const bool NoBackup : {false, true}) {
    SCOPED_TRACE(NoBackup ? "--no-backup" : "with backups");
    ScratchDir Other;
    fs::create_directory(Other / "GP2");
    InstallRecipe Install;
    Install.Seed = 3;
    BuildInstallation(Other / "GP2", Install);
    const auto OtherBefore = TreeContents(Other.Path);
    RunScene S(MakeCarSetRecipe(3, 160),
               {{"FAKE_GP2JAM_WRITE", "written through the link"},
                {"FAKE_GP2JAM_SWAP", "GP2/GAMEJAMS|" + (Other / "GP2/GAMEJAMS")}});
    std::vector<std::string> Options = {"-D", "-G", "-H", "-T"};
    if (NoBackup) Options.push_back("--no-backup");
    const RunResult R = S.Run(Options);
    EXPECT_TRUE(TreeContents(Other.Path) == OtherBefore) << R.Stderr;
    EXPECT_TRUE(fs::is_symlink(S.Work / "GP2/GAMEJAMS"));
    EXPECT_EQ(BesideNamesUnder(S.Work / "GP2"), std::vector<std::string>{});
  }
}

// Finding 1: a second installation made as cp -al makes one, every file a hard link to the
// first's. An install into the copy (with backups, and without) patches the copy alone; the
// first stays byte for byte, the record names the files that got one of their own, and
// --restore gives the copy back as it was.
TEST(SharedFiles, AnInstallIntoAHardLinkedCopyLeavesTheOtherAsItWas) {
  for (const bool NoBackup : {false, true}) {
    SCOPED_TRACE(NoBackup ? "--no-backup" : "with backups");
    RunScene S(MakeCarSetRecipe(4, 160), {});
    // The scene's GP2 becomes the copy; the first installation lies beside it.
    fs::rename(S.Work / "GP2", S.Work / "FIRST");
    fs::create_directories(S.Work / "GP2/GAMEJAMS");
    for (const fs::directory_entry &Entry : fs::recursive_directory_iterator(S.Work / "FIRST"))
      if (Entry.is_regular_file()) {
        const fs::path Twin = S.Work / "GP2" / fs::relative(Entry.path(), S.Work / "FIRST");
        ASSERT_EQ(link(Entry.path().c_str(), Twin.c_str()), 0);
      }
    const auto First = TreeContents(S.Work / "FIRST");
    std::vector<std::string> Options;
    if (NoBackup) Options.push_back("--no-backup");
    const RunResult R = S.Run(Options);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    EXPECT_TRUE(TreeContents(S.Work / "FIRST") == First);
    const auto Patched = TreeContents(S.Work / "GP2");
    EXPECT_FALSE(Patched.at("GP2.EXE") == First.at("GP2.EXE"));
    EXPECT_FALSE(Patched.at("F1GSTATE.SAV") == First.at("F1GSTATE.SAV"));
    if (NoBackup) continue;
    // The record says which files got a file of their own.
    const std::vector<uint8_t> Record = ReadWholeFile(S.Work / "GP2/VELMORA.BAK/RUNS/1/RECORD.TXT");
    const std::string Text(Record.begin(), Record.end());
    EXPECT_NE(Text.find("\nunshared GP2.EXE\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("\nunshared F1GSTATE.SAV\n"), std::string::npos) << Text;
    const RunResult Undo = RunProgram(VELMORA_BIN, {"--restore", "GP2"}, S.Work.Path);
    EXPECT_EQ(Undo.Status, 0) << Undo.Stderr;
    auto Restored = TreeContents(S.Work / "GP2");
    std::erase_if(Restored, [](const auto &F) { return F.first.rfind("VELMORA.BAK/", 0) == 0; });
    EXPECT_TRUE(Restored == First);
    EXPECT_TRUE(TreeContents(S.Work / "FIRST") == First);
  }
}

// Finding 4 and 16: velmora killed outright while its converter works on the first car. The
// converter ends with it; the temporary BMP and the JAM's copy it leaves are removed by the next
// run, which then takes the BMP's name again, while the user's own williams.bmp, whose name the
// killed run had to avoid, stays as it was.
TEST(KilledRun, TheConverterEndsWithVelmoraAndTheNextRunRemovesWhatItLeft) {
  RunScene S(MakeCarSetRecipe(6, 160), {{"FAKE_GP2JAM_HANG", "1"}});
  const std::vector<uint8_t> Users = {'B', 'M', 'u', 's', 'e', 'r'};
  WriteWholeFile(S.Work / "williams.bmp", Users);
  const auto Pristine = TreeContents(S.Work / "GP2");
  std::atomic<bool> Done = false;
  std::thread Velmora([&] {
    S.Run({"-D", "-G"});
    Done = true;
  });
  for (int Wait = 0; Wait < 6000 && !fs::exists(S.Record / "0.args"); ++Wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  long Converter = 0, Parent = 0;
  std::ifstream(S.Record / "0.pid") >> Converter >> Parent;
  ASSERT_GT(Parent, 1) << "the converter never started";
  kill(static_cast<pid_t>(Parent), SIGKILL);
  int Gone = 0;
  for (int Wait = 0; Wait < 500 && !Gone; ++Wait) {
    Gone = kill(static_cast<pid_t>(Converter), 0) == -1 && errno == ESRCH;
    if (!Gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(Gone) << "the converter outlived velmora";
  if (!Gone) kill(static_cast<pid_t>(Converter), SIGKILL);
  Velmora.join();
  EXPECT_EQ(S.Converted(), std::vector<std::string>{JamArg(0)});
  const std::vector<std::string> Left = ListDir(S.Work.Path);
  EXPECT_NE(std::find(Left.begin(), Left.end(), "WILLIA~1.BMP"), Left.end());
  EXPECT_EQ(BesideNamesUnder(S.Work.Path).size(), 2u); // the BMP's note and the JAM's copy

  ResetFakeConverter(S.Record.Path);
  fs::remove_all(S.Record.Path);
  fs::create_directory(S.Record.Path);
  const RunResult R = S.Run({"-D", "-G"});
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  EXPECT_EQ(ListDir(S.Work.Path),
            (std::vector<std::string>{"GP2", "GP2JAM", "SET.GP2", "williams.bmp"}));
  EXPECT_TRUE(ReadWholeFile(S.Work / "williams.bmp") == Users);
  EXPECT_EQ(BesideNamesUnder(S.Work.Path), std::vector<std::string>{});
  // Both runs undone, the killed one included, give the installation back.
  while (RunProgram(VELMORA_BIN, {"--restore", "GP2"}, S.Work.Path).Status == 0) {
  }
  auto Restored = TreeContents(S.Work / "GP2");
  std::erase_if(Restored, [](const auto &F) { return F.first.rfind("VELMORA.BAK/", 0) == 0; });
  EXPECT_TRUE(Restored == Pristine);
}

// Finding 14: a link at a game file or at GAMEJAMS is refused before the first write with and
// without --no-backup, naming it; what it leads to stays byte for byte.
TEST(GameLinks, ALinkIsRefusedAlikeWithAndWithoutBackups) {
  const char *Linked[] = {"GP2.EXE", "F1GSTATE.SAV", "GAMEJAMS", "GAMEJAMS/LOTUS.JAM"};
  for (const char *Inside : Linked)
    for (const bool NoBackup : {false, true}) {
      SCOPED_TRACE(std::string(Inside) + (NoBackup ? ", --no-backup" : ""));
      RunScene S(MakeCarSetRecipe(8, 160), {});
      ScratchDir Outside;
      const fs::path Path = fs::path(S.Work.Path) / "GP2" / Inside;
      fs::rename(Path, Outside / Path.filename());
      fs::create_symlink(Outside / Path.filename(), Path);
      const auto Before = TreeContents(S.Work.Path);
      const auto OutsideBefore = TreeContents(Outside.Path);
      std::vector<std::string> Options;
      if (NoBackup) Options.push_back("--no-backup");
      const RunResult R = S.Run(Options);
      EXPECT_EQ(R.Status, 1);
      EXPECT_NE(R.Stderr.find(NativePath(std::string("GP2/") + Inside) + " is a link"),
                std::string::npos)
          << R.Stderr;
      EXPECT_EQ(R.Stderr.find("Patched!"), std::string::npos) << R.Stderr;
      EXPECT_TRUE(TreeContents(Outside.Path) == OutsideBefore);
      auto After = TreeContents(S.Work.Path);
      std::erase_if(
          After, [](const auto &F) { return F.first.find("VELMORA.BAK/") != std::string::npos; });
      auto Expected = Before;
      std::erase_if(Expected, [](const auto &F) {
        return F.first.find("VELMORA.BAK/") != std::string::npos;
      });
      EXPECT_TRUE(After == Expected);
    }
}
} // namespace
