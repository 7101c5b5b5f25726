// folder_test.cpp - paths resolved once through a folder's handle: confinement, the kinds of
// refusal, and the one primitive that stages a file beside its name and renames it into place
#include <gtest/gtest.h>

#include "support/folder_scene.h"

namespace {
using Scene = FolderScene;

// Every way a relative path can fail to name a file inside the folder, through each call that
// takes one: the kind is the same whichever call meets it.
TEST(HostFolder, ConfinedPathsAreRefusedByKind) {
  Scene S;
  struct Case {
    const char *Relative;
    HostErrorKind Kind;
  } Cases[] = {
      {"../OUTSIDE/GP2.EXE", HostErrorKind::Outside},
      {"GAMEJAMS/../../OUTSIDE/GP2.EXE", HostErrorKind::Outside},
      {"GAMEJAMS/..", HostErrorKind::Outside},
      {"/etc/passwd", HostErrorKind::Outside},
      {"MISSING/WILLIAMS.JAM", HostErrorKind::NotFound},
      {"GP2.EXE/WILLIAMS.JAM", HostErrorKind::NotRegular}, // a file where a folder is needed
#ifdef _WIN32
      {"C:\\Windows\\win.ini", HostErrorKind::Outside},
      {"C:WILLIAMS.JAM", HostErrorKind::Outside},
      {"GAMEJAMS\\..\\..\\OUTSIDE\\GP2.EXE", HostErrorKind::Outside},
      {"GP2.EXE:stream", HostErrorKind::Outside},
#endif
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Relative);
    std::vector<uint8_t> Read;
    FilePtr File;
    HostFolder Folder;
    HostPathKind Kind;
    EXPECT_EQ(HostReadFileAt(S.Game, C.Relative, 1 << 20, Read).Kind, C.Kind);
    EXPECT_EQ(HostOpenFileAt(S.Game, C.Relative, HostOpenMode::Update, File).Kind, C.Kind);
    EXPECT_EQ(HostEntryAt(S.Game, C.Relative, Kind).Kind, C.Kind);
    EXPECT_EQ(
        HostReplaceFileAt(S.Game, C.Relative, TextBytes("new"), HostReplaceMode::ReplaceRegular)
            .Kind,
        C.Kind);
    EXPECT_EQ(HostRemoveAt(S.Game, C.Relative).Kind, C.Kind);
    EXPECT_FALSE(File);
  }
  EXPECT_EQ(ReadWholeFile(S.In("OUTSIDE/GP2.EXE")), TextBytes("exe"));
  EXPECT_EQ(ReadWholeFile(S.In("GP2/GP2.EXE")), TextBytes("exe"));
  EXPECT_EQ(S.Names(), (std::vector<std::string>{"GAMEJAMS", "GP2.EXE"}));
}

// The same folder however the path is spelled; a missing last part is reported as missing
// without a refusal, and a file is read only within its limit.
TEST(HostFolder, ReadsAndKindsBelowTheFolder) {
  Scene S;
  struct Case {
    const char *Relative;
    HostPathKind Kind;
  } Cases[] = {{"GAMEJAMS/WILLIAMS.JAM", HostPathKind::Regular},
               {"./GAMEJAMS//WILLIAMS.JAM", HostPathKind::Regular},
               {"GAMEJAMS/", HostPathKind::Directory},
               {"", HostPathKind::Directory},
               {"GAMEJAMS/LOTUS.JAM", HostPathKind::Missing}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Relative);
    HostPathKind Kind = HostPathKind::Other;
    const HostError Error = HostEntryAt(S.Game, C.Relative, Kind);
    EXPECT_FALSE(Error) << Error.Why;
    EXPECT_EQ(Kind, C.Kind);
  }
  std::vector<uint8_t> Read;
  EXPECT_FALSE(HostReadFileAt(S.Game, "./GAMEJAMS//WILLIAMS.JAM", 3, Read));
  EXPECT_EQ(Read, TextBytes("jam"));
  EXPECT_EQ(HostReadFileAt(S.Game, "GAMEJAMS/WILLIAMS.JAM", 2, Read).Kind, HostErrorKind::Refused);
  EXPECT_TRUE(Read.empty());
  EXPECT_EQ(HostReadFileAt(S.Game, "GAMEJAMS", 100, Read).Kind, HostErrorKind::NotRegular);
  EXPECT_EQ(HostReadFileAt(S.Game, "GAMEJAMS/LOTUS.JAM", 100, Read).Kind, HostErrorKind::NotFound);

  HostFolder Jams;
  ASSERT_FALSE(HostOpenFolderBeneath(S.Game, "GAMEJAMS", Jams));
  EXPECT_EQ(HostPathIn(Jams, "WILLIAMS.JAM"), HostPathIn(S.Game, "GAMEJAMS/WILLIAMS.JAM"));
  // DOS names ignore case: a copy from the CD is often all lower case.
  EXPECT_EQ(HostLocateAt(Jams, "williams.jam"), "WILLIAMS.JAM");
  EXPECT_EQ(HostLocateAt(Jams, "LOTUS.JAM"), "LOTUS.JAM");
  FilePtr File;
  ASSERT_FALSE(HostOpenFileAt(Jams, "WILLIAMS.JAM", HostOpenMode::Update, File));
  EXPECT_EQ(HostPositionedWrite(File.get(), 1, "A", 1), 1);
  EXPECT_EQ(HostClose(File), 1);
  EXPECT_EQ(ReadWholeFile(S.In("GP2/GAMEJAMS/WILLIAMS.JAM")), TextBytes("jAm"));
}

// Each mode of the primitive against what stands under the name: the refusals leave the old
// content and nothing beside it; the writes leave the new content and nothing beside it.
TEST(HostFolder, ReplaceModesAgainstWhatIsThere) {
  struct Case {
    const char *Name;
    HostReplaceMode Mode;
    HostErrorKind Kind;
  } Cases[] = {
      {"GP2.EXE", HostReplaceMode::CreateOnly, HostErrorKind::Exists},
      {"NEW.TXT", HostReplaceMode::CreateOnly, HostErrorKind::None},
      {"GP2.EXE", HostReplaceMode::ReplaceRegular, HostErrorKind::None},
      {"NEW.TXT", HostReplaceMode::ReplaceRegular, HostErrorKind::None},
      {"GAMEJAMS", HostReplaceMode::ReplaceRegular, HostErrorKind::NotRegular},
      {"READONLY", HostReplaceMode::ReplaceWritable, HostErrorKind::Refused},
      {"READONLY", HostReplaceMode::ReplaceRegular, HostErrorKind::None},
      {"GP2.EXE", HostReplaceMode::ReplaceWritable, HostErrorKind::None},
      {"NOFOLDER/NEW.TXT", HostReplaceMode::CreateOnly, HostErrorKind::NotFound},
      {"", HostReplaceMode::ReplaceRegular, HostErrorKind::NotRegular},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    SCOPED_TRACE(static_cast<int>(C.Mode));
    Scene S;
    WriteWholeFile(S.In("GP2/READONLY"), TextBytes("old"));
    SetMode(S.In("GP2/READONLY"), 0444);
    const std::vector<std::string> Before = S.Names();
    const std::string Path = S.In(std::string("GP2/") + C.Name);
    const std::vector<uint8_t> Old =
        HostIsRegularFile(Path) ? ReadWholeFile(Path) : std::vector<uint8_t>();
    const HostError Error = HostReplaceFileAt(S.Game, C.Name, TextBytes("new"), C.Mode);
    EXPECT_EQ(Error.Kind, C.Kind) << Error.Why;
    if (Error) {
      EXPECT_FALSE(Error.Why.empty());
      EXPECT_EQ(S.Names(), Before);
      if (!Old.empty()) {
        EXPECT_EQ(ReadWholeFile(Path), Old);
      }
    } else {
      EXPECT_EQ(ReadWholeFile(Path), TextBytes("new"));
      EXPECT_EQ(S.Names().size(), Before.size() + (Old.empty() ? 1 : 0));
    }
    SetMode(S.In("GP2/READONLY"), 0644); // for the scratch folder's removal
  }
}

// A batch staged beside its names: nothing shows under the names before the commit, a staged
// file dropped before its commit leaves nothing, and the kept one takes the old file's mode.
TEST(HostFolder, StagedFilesAppearOnlyWhenCommitted) {
  Scene S;
  SetMode(S.In("GP2/GP2.EXE"), 0444);
  HostStagedFile Exe, Jam, Dropped;
  ASSERT_FALSE(
      HostStageFileAt(S.Game, "GP2.EXE", TextBytes("EXE"), HostReplaceMode::ReplaceRegular, Exe));
  ASSERT_FALSE(HostStageCopyAt(S.Game, "GP2.EXE", S.Game, "GAMEJAMS/COPY.JAM",
                               HostReplaceMode::CreateOnly, Jam));
  ASSERT_FALSE(HostStageFileAt(S.Game, "GAMEJAMS/GONE.JAM", TextBytes("x"),
                               HostReplaceMode::CreateOnly, Dropped));
  EXPECT_TRUE(HostIsBesideName(Exe.Beside)) << Exe.Beside;
  EXPECT_EQ(S.Names().size(), 3u); // GP2.EXE, GAMEJAMS and the staged one
  EXPECT_EQ(ReadWholeFile(S.In("GP2/GP2.EXE")), TextBytes("exe"));
  Dropped = HostStagedFile();
  ASSERT_FALSE(HostSyncStaged({&Exe, &Jam}));
  ASSERT_FALSE(HostCommitStaged(Exe));
  ASSERT_FALSE(HostCommitStaged(Jam));
  EXPECT_FALSE(HostSyncFolder(Exe.Folder));
  EXPECT_EQ(ReadWholeFile(S.In("GP2/GP2.EXE")), TextBytes("EXE"));
  EXPECT_EQ(ModeOf(S.In("GP2/GP2.EXE")), HostMode(0444));
  EXPECT_EQ(ReadWholeFile(S.In("GP2/GAMEJAMS/COPY.JAM")), TextBytes("exe"));
  EXPECT_EQ(S.Names(), (std::vector<std::string>{"GAMEJAMS", "GP2.EXE"}));
  EXPECT_EQ(S.Names("GP2/GAMEJAMS"), (std::vector<std::string>{"COPY.JAM", "WILLIAMS.JAM"}));
  SetMode(S.In("GP2/GP2.EXE"), 0644);
}

// A create-only commit does not replace what appeared under the name after the staging.
TEST(HostFolder, CreateOnlyNeverReplacesWhatAppearedMeanwhile) {
  Scene S;
  HostStagedFile Staged;
  ASSERT_FALSE(
      HostStageFileAt(S.Game, "OUT.GP2", TextBytes("ours"), HostReplaceMode::CreateOnly, Staged));
  WriteWholeFile(S.In("GP2/OUT.GP2"), TextBytes("theirs"));
  ASSERT_FALSE(HostSyncStaged({&Staged}));
  EXPECT_EQ(HostCommitStaged(Staged).Kind, HostErrorKind::Exists);
  Staged = HostStagedFile();
  EXPECT_EQ(ReadWholeFile(S.In("GP2/OUT.GP2")), TextBytes("theirs"));
  EXPECT_EQ(S.Names(), (std::vector<std::string>{"GAMEJAMS", "GP2.EXE", "OUT.GP2"}));
}

// Folders made, renamed, linked and removed through handles.
TEST(HostFolder, MakeRenameLinkAndRemove) {
  Scene S;
  HostFolder Made;
  ASSERT_FALSE(HostMakeFolderAt(S.Game, "VELMORA.BAK", 0, Made));
  ASSERT_FALSE(HostMakeFolderAt(S.Game, "VELMORA.BAK", 0, Made)); // there already: opened
  ASSERT_FALSE(HostMakeFolderAt(Made, "RUNS", 1, Made));
  EXPECT_EQ(HostMakeFolderAt(S.Game, "NO/SUCH", 0, Made).Kind, HostErrorKind::NotFound);
  ASSERT_FALSE(HostLinkAt(S.Game, "GP2.EXE", S.Game, "VELMORA.BAK/RUNS/GP2.EXE"));
  EXPECT_EQ(HostLinkAt(S.Game, "GP2.EXE", S.Game, "VELMORA.BAK/RUNS/GP2.EXE").Kind,
            HostErrorKind::Exists);
  HostFileInfo Info;
  ASSERT_FALSE(HostFileInfoAt(S.Game, "GP2.EXE", Info));
  EXPECT_EQ(Info.Links, 2u);
  EXPECT_EQ(Info.Size, 3);
  ASSERT_FALSE(HostRenameAt(S.Game, "GAMEJAMS/WILLIAMS.JAM", S.Game, "VELMORA.BAK/WILLIAMS.JAM",
                            HostReplaceMode::CreateOnly));
  EXPECT_EQ(HostRenameAt(S.Game, "GP2.EXE", S.Game, "VELMORA.BAK/WILLIAMS.JAM",
                         HostReplaceMode::CreateOnly)
                .Kind,
            HostErrorKind::Exists);
  ASSERT_FALSE(HostRenameAt(S.Game, "GP2.EXE", S.Game, "VELMORA.BAK/WILLIAMS.JAM",
                            HostReplaceMode::ReplaceRegular));
  EXPECT_EQ(ReadWholeFile(S.In("GP2/VELMORA.BAK/WILLIAMS.JAM")), TextBytes("exe"));
  EXPECT_EQ(HostRemoveAt(S.Game, "VELMORA.BAK").Kind, HostErrorKind::Exists); // not empty
  Made = HostFolder(); // Windows removes a folder only once no handle holds it
  const HostError Removed = HostRemoveTreeAt(S.Game, "VELMORA.BAK");
  ASSERT_FALSE(Removed) << Removed.Why;
  EXPECT_EQ(HostRemoveTreeAt(S.Game, "VELMORA.BAK").Kind, HostErrorKind::NotFound);
  EXPECT_EQ(S.Names(), std::vector<std::string>{"GAMEJAMS"});
  EXPECT_EQ(ReadWholeFile(S.In("OUTSIDE/GP2.EXE")), TextBytes("exe"));
}

// The one naming scheme of files beside a target, and what a later run takes for a leftover.
TEST(HostFolder, BesideNames) {
  EXPECT_EQ(HostBesideName("GP2.EXE", 4242, 7), "GP2.EXE.velmora-4242-7");
  struct Case {
    const char *Name;
    int Beside;
  } Cases[] = {{"GP2.EXE.velmora-4242-7", 1},    {"LOTUS.JAM.velmora-99", 1},
               {"GP2.EXE.velmora-notes.txt", 0}, {".velmora-1-2", 0},
               {"GP2.EXE.velmora--2", 0},        {"GP2.EXE.velmora-1-", 0},
               {"GP2.EXE.velmora-1-2x", 0},      {"GP2.EXE", 0}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(HostIsBesideName(C.Name), C.Beside);
  }
}
} // namespace
