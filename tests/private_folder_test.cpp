// private_folder_test.cpp - a folder of the process's own under the temporary directory: made
// open to the user alone, removed with what is in it, and the ones killed processes left
#include <gtest/gtest.h>

#include <filesystem>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/private_folder.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

unsigned long OwnId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// The system's temporary directory pointed at a scratch folder for the test's length.
struct TemporaryDirectory {
  ScratchDir Dir;
  TemporaryDirectory() {
    for (const char *Name : {"TMPDIR", "TMP", "TEMP"})
      SetEnv(Name, Dir.Path);
  }
  ~TemporaryDirectory() {
    for (const char *Name : {"TMPDIR", "TMP", "TEMP"})
      UnsetEnv(Name);
  }
};

TEST(PrivateFolder, MadeForTheProcessAndRemovedWithItsFiles) {
  TemporaryDirectory Temp;
  // One of the same name, as a killed process of this id would leave it, is cleared first.
  const std::string Name = "velmora-test-" + std::to_string(OwnId());
  fs::create_directory(FsPath(Temp.Dir / Name));
  WriteWholeFile(Temp.Dir / (Name + "/OLD.BMP"), {1, 2, 3});
  std::string Path;
  const HostError Made = HostMakePrivateFolder("velmora-test", Path);
  ASSERT_FALSE(Made) << Made.Why;
  EXPECT_TRUE(fs::equivalent(FsPath(Path), FsPath(Temp.Dir / Name)));
  EXPECT_EQ(ListDir(Path), std::vector<std::string>{});
#ifndef _WIN32
  struct stat St;
  ASSERT_EQ(stat(Path.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u);
  EXPECT_EQ(St.st_uid, getuid());
#endif
  WriteWholeFile(Path + "/WILLIAMS.BMP", {'B', 'M'});
  WriteWholeFile(Path + "/LOTUS~1.BMP", {'B', 'M'});
  const HostError Removed = HostRemovePrivateFolder(Path);
  EXPECT_FALSE(Removed) << Removed.Why;
  EXPECT_EQ(ListDir(Temp.Dir.Path), std::vector<std::string>{});
  EXPECT_EQ(HostRemovePrivateFolder(Path).Kind, HostErrorKind::NotFound);
}

// Only a folder of the prefix whose process is gone is removed: one of a running process, one
// of another prefix and one whose name is not a process id stay.
TEST(PrivateFolder, WhatAKilledProcessLeftIsRemovedAtTheNextStart) {
  TemporaryDirectory Temp;
  struct Case {
    std::string Name;
    bool Removed;
  };
  const Case Cases[] = {
      {"velmora-test-999999999", true}, // no process has that id
      {"velmora-test-" + std::to_string(OwnId()), false},
      {"velmora-other-999999999", false},
      {"velmora-test-12ab", false},
      {"velmora-test-", false},
  };
  for (const Case &c : Cases) {
    fs::create_directory(FsPath(Temp.Dir / c.Name));
    WriteWholeFile(Temp.Dir / (c.Name + "/WILLIAMS.BMP"), {'B', 'M'});
  }
  HostRemoveLeftPrivateFolders("velmora-test");
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(fs::exists(FsPath(Temp.Dir / c.Name)), !c.Removed);
  }
}
} // namespace
