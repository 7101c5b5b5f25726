// private_folder_posix_test.cpp - the private folder and links on a POSIX host: nothing is
// followed out of the temporary directory
#include <gtest/gtest.h>

#include <filesystem>

#include "host/private_folder.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

// A link where the folder would be, or where a killed process's folder was, is never followed:
// what it points at stays whole.
TEST(PrivateFolder, ALinkInItsPlaceIsNotFollowed) {
  ScratchDir Temp, Elsewhere;
  WriteWholeFile(Elsewhere / "KEEP", {1});
  SetEnv("TMPDIR", Temp.Path);
  fs::create_directory_symlink(Elsewhere.Path, Temp / ("velmora-test-" + std::to_string(getpid())));
  fs::create_directory_symlink(Elsewhere.Path, Temp / "velmora-test-999999999");
  std::string Path;
  EXPECT_EQ(HostMakePrivateFolder("velmora-test", Path).Kind, HostErrorKind::Link);
  HostRemoveLeftPrivateFolders("velmora-test");
  UnsetEnv("TMPDIR");
  EXPECT_EQ(ListDir(Elsewhere.Path), std::vector<std::string>{"KEEP"});
  EXPECT_TRUE(fs::is_symlink(Temp / "velmora-test-999999999"));
}
} // namespace
