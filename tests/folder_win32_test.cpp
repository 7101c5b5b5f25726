// folder_win32_test.cpp - paths resolved once on Windows: reparse points at every component, a
// folder moved away after its handle was opened, and the words for a name Windows refuses
#include <cerrno>
#include <gtest/gtest.h>
#include <windows.h>

#include "host/dir.h"
#include "host/replace.h"
#include "host/win32/wide.h"
#include "support/folder_scene.h"
#include "support/look.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

using Scene = FolderScene;

// A reparse point (a symbolic link to a folder or a file) at any component is Link, whatever it
// leads to; OUTSIDE never changes.
TEST(HostFolderWin32, AReparsePointAtAnyComponentIsRefused) {
  Scene S;
  std::error_code Made;
  fs::create_directory_symlink(FsPath(S.In("OUTSIDE/GAMEJAMS")), FsPath(S.In("GP2/AWAY")), Made);
  if (!Made)
    fs::create_symlink(FsPath(S.In("OUTSIDE/GAMEJAMS/WILLIAMS.JAM")),
                       FsPath(S.In("GP2/GAMEJAMS/LINK.JAM")), Made);
  if (Made)
    GTEST_SKIP() << "no symbolic link could be made (Windows lets only a privileged user make "
                    "one, Wine 8 none): "
                 << Made.message();
  HostPathKind Kind;
  ASSERT_FALSE(HostEntryAt(S.Game, "AWAY", Kind));
  if (Kind != HostPathKind::Link)
    GTEST_SKIP() << "this Windows (Wine 8 on its own file system) shows the link as what it "
                    "leads to, not as a reparse point";
  for (const char *Relative : {"AWAY/WILLIAMS.JAM", "GAMEJAMS/LINK.JAM"}) {
    SCOPED_TRACE(Relative);
    std::vector<uint8_t> Read;
    HostFolder Folder;
    EXPECT_EQ(HostReadFileAt(S.Game, Relative, 100, Read).Kind, HostErrorKind::Link);
    EXPECT_EQ(
        HostReplaceFileAt(S.Game, Relative, TextBytes("new"), HostReplaceMode::ReplaceRegular).Kind,
        HostErrorKind::Link);
  }
  HostFolder Folder;
  EXPECT_EQ(HostOpenFolderBeneath(S.Game, "AWAY", Folder).Kind, HostErrorKind::Link);
  EXPECT_EQ(ReadWholeFile(S.In("OUTSIDE/GAMEJAMS/WILLIAMS.JAM")), TextBytes("jam"));
}

// The folder is moved away after its handle was opened, and another takes its name: what is
// written through the handle lands in the folder the handle names, under its new name, and never
// reaches the folder that took the name. Wine 8 refuses the rename (and the removal of the new
// file) relative to a folder whose path has changed: there the old content stays, and the new
// file beside it has the name a later run removes as a leftover.
TEST(HostFolderWin32, AFolderMovedAfterTheOpenKeepsTheWriteInIt) {
  Scene S;
  HostFolder Jams;
  ASSERT_FALSE(HostOpenFolderBeneath(S.Game, "GAMEJAMS", Jams));
  ASSERT_TRUE(
      MoveFileW(HostUtf16(S.In("GP2/GAMEJAMS")).c_str(), HostUtf16(S.In("GP2/MOVED")).c_str()));
  fs::create_directory(FsPath(S.In("GP2/GAMEJAMS")));
  const HostError Error =
      HostReplaceFileAt(Jams, "WILLIAMS.JAM", TextBytes("new"), HostReplaceMode::ReplaceRegular);
  if (!UnderWine()) {
    EXPECT_FALSE(Error) << Error.Why;
  }
  EXPECT_EQ(ReadWholeFile(S.In("GP2/MOVED/WILLIAMS.JAM")), TextBytes(Error ? "jam" : "new"));
  std::vector<std::string> Moved = ListDir(S.In("GP2/MOVED"));
  if (UnderWine() && Error && Moved.size() == 2 && HostIsBesideName(Moved[1])) Moved.pop_back();
  EXPECT_EQ(Moved, std::vector<std::string>{"WILLIAMS.JAM"});
  EXPECT_TRUE(ListDir(S.In("GP2/GAMEJAMS")).empty());
  EXPECT_EQ(ReadWholeFile(S.In("OUTSIDE/GAMEJAMS/WILLIAMS.JAM")), TextBytes("jam"));
}

// A name Windows refuses ('<' in it) is "Invalid name" whichever call or command meets it, never
// the C runtime's "Input/output error" or "Invalid argument".
TEST(HostFolderWin32, ANameWindowsRefusesIsAnInvalidName) {
  Scene S;
  EXPECT_EQ(LastErrorReason("cannot open", ERROR_INVALID_NAME), "cannot open: Invalid name");
  EXPECT_EQ(HostMakeDirectory(S.Dir / "bad<name"), 0);
  EXPECT_EQ(HostErrnoReason("cannot make the folder", errno),
            "cannot make the folder: Invalid name");
  EXPECT_FALSE(HostOpen(S.Dir / "bad<name", "rb"));
  EXPECT_EQ(HostErrnoReason("cannot open", errno), "cannot open: Invalid name");
  std::string Reason;
  EXPECT_EQ(HostReplaceFile(S.Dir / "bad<name", {1}, Reason), 0);
  EXPECT_EQ(Reason, "cannot write a new file beside it: Invalid name");
  const HostError Error =
      HostReplaceFileAt(S.Game, "bad<name", TextBytes("x"), HostReplaceMode::CreateOnly);
  EXPECT_EQ(Error.Kind, HostErrorKind::Refused);
  EXPECT_EQ(Error.Why, "cannot write a new file beside it: Invalid name");

  WriteWholeFile(S.Dir / "SET.GP2", BuildCarSet(NamedRecipe(25, 160)));
  ASSERT_EQ(RunProgram(VELMORA_BIN, {"--extract", "SET.GP2", "SET"}, S.Dir.Path).Status, 0);
  struct Case {
    std::vector<std::string> Args;
  } Cases[] = {{{"--extract", "SET.GP2", "bad<name"}},
               {{"--sheet", "SET.GP2", "bad<name.png"}},
               {{"--palette", "bad<name.pal"}},
               {{"--pack", "SET", "bad<name.GP2"}}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Args[0]);
    const RunResult R = RunProgram(VELMORA_BIN, C.Args, S.Dir.Path);
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Stderr.find("Invalid name"), std::string::npos) << R.Stderr;
    EXPECT_EQ(R.Stderr.find("Input/output error"), std::string::npos) << R.Stderr;
  }
}
} // namespace
