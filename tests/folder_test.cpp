// folder_test.cpp - paths resolved once through a folder's handle: confinement, the kinds of
// refusal, and the one primitive that stages a file beside its name and renames it into place
#include <gtest/gtest.h>

#include "host/folder.h"
#include "support/run.h"

namespace {
std::vector<uint8_t> Bytes(const std::string &Text) {
  return std::vector<uint8_t>(Text.begin(), Text.end());
}

// A game-like folder: GP2/GP2.EXE, GP2/GAMEJAMS/WILLIAMS.JAM, and a file beside GP2 that no
// path below GP2 may reach.
struct Scene {
  ScratchDir Dir;
  HostFolder Game;
  Scene() {
    std::filesystem::create_directories(FsPath(Dir / "GP2") / "GAMEJAMS");
    WriteWholeFile(Dir / NativePath("GP2/GP2.EXE"), Bytes("exe"));
    WriteWholeFile(Dir / NativePath("GP2/GAMEJAMS/WILLIAMS.JAM"), Bytes("jam"));
    WriteWholeFile(Dir / "SECRET", Bytes("secret"));
    const HostError Error = HostOpenFolder(Dir / "GP2", Game);
    EXPECT_FALSE(Error) << Error.Why;
  }
  std::vector<std::string> Names(const std::string &Relative = "") const {
    return ListDir(Relative.empty() ? Game.Path : Dir / NativePath("GP2/" + Relative));
  }
};

// Every way a relative path can fail to name a file inside the folder, through each call that
// takes one: the kind is the same whichever call meets it.
TEST(HostFolder, ConfinedPathsAreRefusedByKind) {
  Scene S;
  struct Case {
    const char *Relative;
    HostErrorKind Kind;
  } Cases[] = {
      {"../SECRET", HostErrorKind::Outside},
      {"GAMEJAMS/../../SECRET", HostErrorKind::Outside},
      {"GAMEJAMS/..", HostErrorKind::Outside},
      {"/etc/passwd", HostErrorKind::Outside},
      {"MISSING/WILLIAMS.JAM", HostErrorKind::NotFound},
      {"GP2.EXE/WILLIAMS.JAM", HostErrorKind::NotRegular}, // a file where a folder is needed
#ifdef _WIN32
      {"C:\\Windows\\win.ini", HostErrorKind::Outside},
      {"C:WILLIAMS.JAM", HostErrorKind::Outside},
      {"GAMEJAMS\\..\\..\\SECRET", HostErrorKind::Outside},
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
        HostReplaceFileAt(S.Game, C.Relative, Bytes("new"), HostReplaceMode::ReplaceRegular).Kind,
        C.Kind);
    EXPECT_EQ(HostRemoveAt(S.Game, C.Relative).Kind, C.Kind);
    EXPECT_FALSE(File);
  }
  EXPECT_EQ(ReadWholeFile(S.Dir / "SECRET"), Bytes("secret"));
  EXPECT_EQ(ReadWholeFile(S.Dir / NativePath("GP2/GP2.EXE")), Bytes("exe"));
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
  EXPECT_EQ(Read, Bytes("jam"));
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
  EXPECT_EQ(ReadWholeFile(S.Dir / NativePath("GP2/GAMEJAMS/WILLIAMS.JAM")), Bytes("jAm"));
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
    WriteWholeFile(S.Dir / NativePath("GP2/READONLY"), Bytes("old"));
    SetMode(S.Dir / NativePath("GP2/READONLY"), 0444);
    const std::vector<std::string> Before = S.Names();
    const std::string Path = S.Dir / NativePath(std::string("GP2/") + C.Name);
    const std::vector<uint8_t> Old =
        HostIsRegularFile(Path) ? ReadWholeFile(Path) : std::vector<uint8_t>();
    const HostError Error = HostReplaceFileAt(S.Game, C.Name, Bytes("new"), C.Mode);
    EXPECT_EQ(Error.Kind, C.Kind) << Error.Why;
    if (Error) {
      EXPECT_FALSE(Error.Why.empty());
      EXPECT_EQ(S.Names(), Before);
      if (!Old.empty()) {
        EXPECT_EQ(ReadWholeFile(Path), Old);
      }
    } else {
      EXPECT_EQ(ReadWholeFile(Path), Bytes("new"));
      EXPECT_EQ(S.Names().size(), Before.size() + (Old.empty() ? 1 : 0));
    }
    SetMode(S.Dir / NativePath("GP2/READONLY"), 0644); // for the scratch folder's removal
  }
}

// A batch staged beside its names: nothing shows under the names before the commit, a staged
// file dropped before its commit leaves nothing, and the kept one takes the old file's mode.
TEST(HostFolder, StagedFilesAppearOnlyWhenCommitted) {
  Scene S;
  SetMode(S.Dir / NativePath("GP2/GP2.EXE"), 0444);
  HostStagedFile Exe, Jam, Dropped;
  ASSERT_FALSE(
      HostStageFileAt(S.Game, "GP2.EXE", Bytes("EXE"), HostReplaceMode::ReplaceRegular, Exe));
  ASSERT_FALSE(HostStageCopyAt(S.Game, "GP2.EXE", S.Game, "GAMEJAMS/COPY.JAM",
                               HostReplaceMode::CreateOnly, Jam));
  ASSERT_FALSE(HostStageFileAt(S.Game, "GAMEJAMS/GONE.JAM", Bytes("x"), HostReplaceMode::CreateOnly,
                               Dropped));
  EXPECT_TRUE(HostIsBesideName(Exe.Beside)) << Exe.Beside;
  EXPECT_EQ(S.Names().size(), 3u); // GP2.EXE, GAMEJAMS and the staged one
  EXPECT_EQ(ReadWholeFile(S.Dir / NativePath("GP2/GP2.EXE")), Bytes("exe"));
  Dropped = HostStagedFile();
  ASSERT_FALSE(HostSyncStaged({&Exe, &Jam}));
  ASSERT_FALSE(HostCommitStaged(Exe));
  ASSERT_FALSE(HostCommitStaged(Jam));
  EXPECT_FALSE(HostSyncFolder(Exe.Folder));
  EXPECT_EQ(ReadWholeFile(S.Dir / NativePath("GP2/GP2.EXE")), Bytes("EXE"));
  EXPECT_EQ(ModeOf(S.Dir / NativePath("GP2/GP2.EXE")), HostMode(0444));
  EXPECT_EQ(ReadWholeFile(S.Dir / NativePath("GP2/GAMEJAMS/COPY.JAM")), Bytes("exe"));
  EXPECT_EQ(S.Names(), (std::vector<std::string>{"GAMEJAMS", "GP2.EXE"}));
  EXPECT_EQ(S.Names("GAMEJAMS"), (std::vector<std::string>{"COPY.JAM", "WILLIAMS.JAM"}));
  SetMode(S.Dir / NativePath("GP2/GP2.EXE"), 0644);
}

// A create-only commit does not replace what appeared under the name after the staging.
TEST(HostFolder, CreateOnlyNeverReplacesWhatAppearedMeanwhile) {
  Scene S;
  HostStagedFile Staged;
  ASSERT_FALSE(
      HostStageFileAt(S.Game, "OUT.GP2", Bytes("ours"), HostReplaceMode::CreateOnly, Staged));
  WriteWholeFile(S.Dir / NativePath("GP2/OUT.GP2"), Bytes("theirs"));
  ASSERT_FALSE(HostSyncStaged({&Staged}));
  EXPECT_EQ(HostCommitStaged(Staged).Kind, HostErrorKind::Exists);
  Staged = HostStagedFile();
  EXPECT_EQ(ReadWholeFile(S.Dir / NativePath("GP2/OUT.GP2")), Bytes("theirs"));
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
  EXPECT_EQ(ReadWholeFile(S.Dir / NativePath("GP2/VELMORA.BAK/WILLIAMS.JAM")), Bytes("exe"));
  EXPECT_EQ(HostRemoveAt(S.Game, "VELMORA.BAK").Kind, HostErrorKind::Exists); // not empty
  ASSERT_FALSE(HostRemoveTreeAt(S.Game, "VELMORA.BAK"));
  EXPECT_EQ(HostRemoveTreeAt(S.Game, "VELMORA.BAK").Kind, HostErrorKind::NotFound);
  EXPECT_EQ(S.Names(), std::vector<std::string>{"GAMEJAMS"});
  EXPECT_EQ(ReadWholeFile(S.Dir / "SECRET"), Bytes("secret"));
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
