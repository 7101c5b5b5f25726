// edit_posix_test.cpp - the Studio's Save killed at any moment, or its write refused by the
// system: no scratch folder, and nothing beside the output but what the library never lists
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/folder.h"
#include "support/save_scene.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

TEST(StudioSave, KilledAtAnyMomentLeavesNoFolder) {
  SaveScene S(46);
  for (const int Micros : {0, 300, 1000, 3000, 9000}) {
    SCOPED_TRACE(Micros);
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      for (;;)
        StudioSave(S.State, S.Edit());
    }
    usleep(static_cast<useconds_t>(Micros));
    kill(Child, SIGKILL);
    int Status = 0;
    waitpid(Child, &Status, 0);
    for (const std::string &Name : ListDir(S.Dir.Path)) {
      SCOPED_TRACE(Name);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(S.Dir / Name)));
      // The new content has no name until the instant before its rename; a kill in that
      // instant leaves it under a name the library never lists.
      EXPECT_TRUE(Name == "SET.GP2" || Name == "OUT.GP2" || HostIsBesideName(Name));
    }
  }
}

// The system refuses the write part way (a file size limit, which root is held to too).
TEST(StudioSave, AWriteTheSystemRefusesLeavesNothing) {
  SaveScene S(46);
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    const rlimit Small = {100000, 100000};
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &Small);
    const StudioAnswer A = StudioSave(S.State, S.Edit());
    const std::string Told = std::to_string(A.Status) + " " + A.Body;
    _exit(write(Pipe[1], Told.data(), Told.size()) == static_cast<ssize_t>(Told.size()) ? 0 : 1);
  }
  close(Pipe[1]);
  std::string Told;
  char Buffer[4096];
  for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
    Told.append(Buffer, static_cast<size_t>(Got));
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_EQ(Told.substr(0, 4), "500 ") << Told;
  const Json Answer = Json::parse(Told.substr(4));
  EXPECT_EQ(Answer["refusal"]["kind"], "io");
  EXPECT_NE(Answer["error"].get<std::string>().find("OUT.GP2 - cannot write: File too large"),
            std::string::npos)
      << Told;
  EXPECT_EQ(ListDir(S.Dir.Path), std::vector<std::string>{"SET.GP2"});
}
} // namespace
