// folder_posix_test.cpp - paths resolved once against what only a POSIX host lets anyone make:
// symbolic links at every component, FIFOs, a folder swapped for a link between the open and the
// write, and the owner and mode of new files
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/folder_scene.h"

namespace {
namespace fs = std::filesystem;

using Scene = FolderScene;

// A symbolic link at any component is Link, whatever it leads to (outside, or to a folder or
// file inside), through every call that takes a path; nothing it leads to changes.
TEST(HostFolderPosix, ALinkAtAnyComponentIsRefused) {
  struct Case {
    const char *LinkAt; // made a link, under GP2
    const char *To;     // what the link names
    const char *Relative;
  } Cases[] = {
      {"GAMEJAMS", "../OUTSIDE/GAMEJAMS", "GAMEJAMS/WILLIAMS.JAM"},
      {"GAMEJAMS", "../OUTSIDE/GAMEJAMS", "GAMEJAMS"},
      {"SUB", "GAMEJAMS", "SUB/WILLIAMS.JAM"}, // a link inside is still a link
      {"GAMEJAMS/WILLIAMS.JAM", "../../OUTSIDE/GAMEJAMS/WILLIAMS.JAM", "GAMEJAMS/WILLIAMS.JAM"},
      {"GP2.EXE", "../OUTSIDE/GP2.EXE", "GP2.EXE"},
      {"GP2.EXE", "/nonexistent", "GP2.EXE"}, // a dangling one
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.LinkAt + std::string(" -> ") + C.To + ", " + C.Relative);
    Scene S;
    const std::string At = S.Dir / "GP2/" + C.LinkAt;
    fs::remove_all(At);
    fs::create_symlink(C.To, At);
    const auto Before = S.Outside();
    std::vector<uint8_t> Read;
    FilePtr File;
    HostFolder Folder;
    HostStagedFile Staged;
    const HostReplaceMode Replace = HostReplaceMode::ReplaceRegular;
    EXPECT_EQ(HostReadFileAt(S.Game, C.Relative, 100, Read).Kind, HostErrorKind::Link);
    EXPECT_EQ(HostOpenFileAt(S.Game, C.Relative, HostOpenMode::Update, File).Kind,
              HostErrorKind::Link);
    EXPECT_EQ(HostReplaceFileAt(S.Game, C.Relative, TextBytes("new"), Replace).Kind,
              HostErrorKind::Link);
    EXPECT_EQ(HostStageCopyAt(S.Game, C.Relative, S.Game, "COPY", Replace, Staged).Kind,
              HostErrorKind::Link);
    EXPECT_EQ(HostLinkAt(S.Game, C.Relative, S.Game, "HARD").Kind, HostErrorKind::Link);
    if (std::string(C.Relative).find('/') != std::string::npos ||
        std::string(C.Relative) == "GAMEJAMS") {
      EXPECT_EQ(HostOpenFolderBeneath(S.Game, C.Relative, Folder).Kind, HostErrorKind::Link);
    }
    EXPECT_EQ(S.Outside(), Before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(S.Dir / "GP2/COPY")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(S.Dir / "GP2/HARD")));
  }
}

// The kind of a link is told, never followed; removing one removes the link alone, and a tree
// with a link in it is removed without going where the link leads.
TEST(HostFolderPosix, LinksAreSeenAndRemovedThemselves) {
  Scene S;
  fs::create_symlink("../OUTSIDE", S.Dir / "GP2/GAMEJAMS/AWAY");
  fs::create_symlink("../OUTSIDE/GP2.EXE", S.Dir / "GP2/EXE.LNK");
  HostPathKind Kind;
  ASSERT_FALSE(HostEntryAt(S.Game, "GAMEJAMS/AWAY", Kind));
  EXPECT_EQ(Kind, HostPathKind::Link);
  const auto Before = S.Outside();
  ASSERT_FALSE(HostRemoveAt(S.Game, "EXE.LNK"));
  ASSERT_FALSE(HostRemoveTreeAt(S.Game, "GAMEJAMS"));
  EXPECT_EQ(ListDir(S.Dir / "GP2"), std::vector<std::string>{"GP2.EXE"});
  EXPECT_EQ(S.Outside(), Before);
}

// A FIFO where a file is needed is NotRegular at once: nothing waits for a writer, and the
// primitive does not rename over it.
TEST(HostFolderPosix, AFifoIsNotRegularAndNeverWaitedOn) {
  Scene S;
  ASSERT_EQ(mkfifo((S.Dir / "GP2/GAMEJAMS/WILLIAMS.JAM.FIFO").c_str(), 0600), 0);
  const std::string Relative = "GAMEJAMS/WILLIAMS.JAM.FIFO";
  std::vector<uint8_t> Read;
  FilePtr File;
  HostPathKind Kind;
  HostStagedFile Staged;
  EXPECT_EQ(HostReadFileAt(S.Game, Relative, 100, Read).Kind, HostErrorKind::NotRegular);
  EXPECT_EQ(HostOpenFileAt(S.Game, Relative, HostOpenMode::Read, File).Kind,
            HostErrorKind::NotRegular);
  EXPECT_EQ(
      HostReplaceFileAt(S.Game, Relative, TextBytes("x"), HostReplaceMode::ReplaceRegular).Kind,
      HostErrorKind::NotRegular);
  EXPECT_EQ(
      HostStageCopyAt(S.Game, Relative, S.Game, "COPY", HostReplaceMode::CreateOnly, Staged).Kind,
      HostErrorKind::NotRegular);
  ASSERT_FALSE(HostEntryAt(S.Game, Relative, Kind));
  EXPECT_EQ(Kind, HostPathKind::Fifo);
  HostFileInfo Info;
  ASSERT_FALSE(HostFileInfoAt(S.Game, Relative, Info));
  EXPECT_EQ(Info.Kind, HostPathKind::Fifo);
  EXPECT_EQ(ListDir(S.Dir / "GP2/GAMEJAMS"),
            (std::vector<std::string>{"WILLIAMS.JAM", "WILLIAMS.JAM.FIFO"}));
}

// The folder is swapped for a link to OUTSIDE after its handle was opened: what is written
// through the handle lands in the folder the handle names (now under another name), and a path
// from the game folder through the new link is refused; OUTSIDE never changes.
TEST(HostFolderPosix, AFolderSwappedForALinkAfterTheOpenKeepsTheWriteInside) {
  Scene S;
  HostFolder Jams;
  ASSERT_FALSE(HostOpenFolderBeneath(S.Game, "GAMEJAMS", Jams));
  const auto Before = S.Outside();
  fs::rename(S.Dir / "GP2/GAMEJAMS", S.Dir / "GP2/MOVED");
  fs::create_symlink("../OUTSIDE/GAMEJAMS", S.Dir / "GP2/GAMEJAMS");

  EXPECT_FALSE(
      HostReplaceFileAt(Jams, "WILLIAMS.JAM", TextBytes("new"), HostReplaceMode::ReplaceRegular));
  FilePtr File;
  ASSERT_FALSE(HostOpenFileAt(Jams, "WILLIAMS.JAM", HostOpenMode::Update, File));
  EXPECT_EQ(HostPositionedWrite(File.get(), 0, "N", 1), 1);
  EXPECT_EQ(HostClose(File), 1);
  EXPECT_FALSE(HostLinkAt(Jams, "WILLIAMS.JAM", Jams, "HARD.JAM"));
  EXPECT_EQ(HostReplaceFileAt(S.Game, "GAMEJAMS/WILLIAMS.JAM", TextBytes("x"),
                              HostReplaceMode::ReplaceRegular)
                .Kind,
            HostErrorKind::Link);
  EXPECT_EQ(ReadWholeFile(S.Dir / "GP2/MOVED/WILLIAMS.JAM"), TextBytes("New"));
  EXPECT_EQ(ListDir(S.Dir / "GP2/MOVED"), (std::vector<std::string>{"HARD.JAM", "WILLIAMS.JAM"}));
  EXPECT_EQ(S.Outside(), Before);
}

// The same swap made by another thread at any moment while the game folder's path is written
// again and again: every write fails or lands inside, never outside.
TEST(HostFolderPosix, ASwapRacingTheWritesNeverLeadsOutside) {
  Scene S;
  const auto Before = S.Outside();
  std::atomic<int> Stop{0};
  std::thread Swapper([&] {
    const std::string Real = S.Dir / "GP2/GAMEJAMS", Away = S.Dir / "GP2/AWAY";
    const std::string Link = S.Dir / "GP2/LINK";
    symlink("../OUTSIDE/GAMEJAMS", Link.c_str());
    for (int i = 0; !Stop; ++i) {
      // GAMEJAMS is the real folder, then the link, then the real folder again.
      rename(Real.c_str(), Away.c_str());
      rename(Link.c_str(), Real.c_str());
      rename(Real.c_str(), Link.c_str());
      rename(Away.c_str(), Real.c_str());
    }
  });
  int Inside = 0, Refused = 0;
  for (int i = 0; i < 400; ++i) {
    const HostError Error =
        HostReplaceFileAt(S.Game, "GAMEJAMS/WILLIAMS.JAM", TextBytes(std::to_string(i)),
                          HostReplaceMode::ReplaceRegular);
    (Error ? Refused : Inside)++;
  }
  Stop = 1;
  Swapper.join();
  EXPECT_EQ(S.Outside(), Before);
  EXPECT_EQ(Inside + Refused, 400);
  // No leftover beside either copy of the JAM, wherever the folder stood at each moment.
  EXPECT_EQ(ListDir(S.Dir / "GP2/GAMEJAMS").size() + ListDir(S.Dir / "OUTSIDE/GAMEJAMS").size(),
            2u);
}

// A new file takes the owner and mode of the file it replaces, else the umask's; a private
// folder is its owner's alone.
TEST(HostFolderPosix, NewFilesTakeTheOldModeElseTheUmasks) {
  Scene S;
  const std::string Exe = S.Dir / "GP2/GP2.EXE";
  ASSERT_EQ(chmod(Exe.c_str(), 0751), 0);
  if (RunningAsRoot()) {
    ASSERT_EQ(chown(Exe.c_str(), 1234, 5678), 0);
  }
  ASSERT_FALSE(
      HostReplaceFileAt(S.Game, "GP2.EXE", TextBytes("new"), HostReplaceMode::ReplaceRegular));
  struct stat St;
  ASSERT_EQ(stat(Exe.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0751u);
  if (RunningAsRoot()) {
    EXPECT_EQ(St.st_uid, 1234u);
    EXPECT_EQ(St.st_gid, 5678u);
  }
  const mode_t Mask = umask(022);
  umask(Mask);
  ASSERT_FALSE(HostReplaceFileAt(S.Game, "NEW", TextBytes("new"), HostReplaceMode::CreateOnly));
  ASSERT_EQ(stat((S.Dir / "GP2/NEW").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0666u & ~Mask);
  HostFolder Private;
  ASSERT_FALSE(HostMakeFolderAt(S.Game, "PRIVATE", 1, Private));
  ASSERT_EQ(stat((S.Dir / "GP2/PRIVATE").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 077, 0u);
}
// A program killed while its new content is staged, before the rename, leaves nothing beside
// the name: the file has no name until then. Then the same staged file, committed, is the
// file's new content.
TEST(HostFolderPosix, AnUnnamedStagedFileLeavesNothingUntilItIsCommitted) {
  Scene S;
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    HostStagedFile Staged;
    const int Made = !HostStageUnnamedFileAt(S.Game, "GP2.EXE", TextBytes("new"),
                                             HostReplaceMode::ReplaceRegular, Staged);
    _exit(Made ? 0 : 1); // as a kill would: no destructor runs
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  EXPECT_EQ(S.Names(), (std::vector<std::string>{"GAMEJAMS", "GP2.EXE"}));

  HostStagedFile Staged;
  ASSERT_FALSE(HostStageUnnamedFileAt(S.Game, "GP2.EXE", TextBytes("new"),
                                      HostReplaceMode::ReplaceRegular, Staged));
  EXPECT_EQ(S.Names(), (std::vector<std::string>{"GAMEJAMS", "GP2.EXE"}));
  ASSERT_FALSE(HostSyncStaged({&Staged}));
  ASSERT_FALSE(HostCommitStaged(Staged));
  EXPECT_EQ(S.Names(), (std::vector<std::string>{"GAMEJAMS", "GP2.EXE"}));
  EXPECT_EQ(ReadWholeFile(S.In("GP2/GP2.EXE")), TextBytes("new"));
}

} // namespace
