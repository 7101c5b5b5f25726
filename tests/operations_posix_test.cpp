// operations_posix_test.cpp - the Studio's install in a working directory that cannot be
// written: the temporary pictures go through a private folder of its own instead
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "studio/operations.h"
#include "studio/state.h"
#include "support/install_fixture.h"
#include "support/look.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

// Run in a child, as the unprivileged user when the test runs as root (who writes anywhere):
// an install of everything from a working directory of mode 0555 that holds the converter.
TEST(StudioInstall, AWorkingDirectoryThatCannotBeWrittenStillTakesThePictures) {
  const int User = RunningAsRoot() ? UnprivilegedUser() : -1;
  if (RunningAsRoot() && User < 0)
    GTEST_SKIP() << "root writes anywhere, and no other user to run as";
  ScratchDir Dir;
  const std::string Work = Dir / "work", Game = Dir / "GP2", Temp = Dir / "tmp";
  for (const std::string &Folder : {Work, Game, Temp})
    fs::create_directory(Folder);
  BuildInstallation(Game, InstallRecipe{});
  WriteWholeFile(Dir / "SET.GP2", BuildCarSet(NamedRecipe(23, 160)));
  fs::copy_file(GP2JAM_BIN, Work + "/GP2JAM");
  if (User >= 0) {
    ASSERT_EQ(chown(Dir.Path.c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User)), 0);
    for (const fs::directory_entry &Entry : fs::recursive_directory_iterator(Dir.Path)) {
      ASSERT_EQ(lchown(Entry.path().c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User)),
                0);
    }
  }
  const auto Before = TreeContents(Game);
  chmod(Work.c_str(), 0555);

  const pid_t Child = fork();
  if (Child == 0) {
    if (User >= 0 &&
        (setgid(static_cast<gid_t>(User)) != 0 || setuid(static_cast<uid_t>(User)) != 0))
      _exit(125);
    if (chdir(Work.c_str()) != 0 || access(".", W_OK) == 0) _exit(126);
    setenv("TMPDIR", Temp.c_str(), 1);
    StudioInstallRequest Request;
    Request.CarSet = Dir / "SET.GP2";
    Request.Game = Game;
    int Patched = 0, Other = 0;
    const int Status = StudioInstall(
        Request, [] { return 0; },
        [&](const StudioJobEntry &E) {
          if (E.Kind == StudioJobEntry::File) (E.Outcome == "patched" ? Patched : Other) += 1;
        });
    // Through exit, so that the folder is removed as at the Studio's end.
    std::exit(Status == 0 && Patched == 21 && Other == 0 ? 0 : 1);
  }
  int WaitStatus = 0;
  waitpid(Child, &WaitStatus, 0);
  chmod(Work.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(WaitStatus));
  EXPECT_EQ(WEXITSTATUS(WaitStatus), 0);
  const auto After = TreeContents(Game);
  for (const char *Name : FixtureJamNames) {
    const std::string Jam = std::string("GAMEJAMS/") + Name + ".JAM";
    EXPECT_NE(After.at(Jam), Before.at(Jam)) << Jam;
  }
  EXPECT_EQ(ListDir(Work), std::vector<std::string>{"GP2JAM"});
  EXPECT_EQ(ListDir(Temp), std::vector<std::string>{});
}
} // namespace
