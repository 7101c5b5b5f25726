// operations_test.cpp - the Studio's restore and store record, in the Studio's own process: the
// restore's lines are the command line's, the JSON is made of the commands' records
#include <gtest/gtest.h>

#include "studio/operations.h"
#include "studio/routes.h"
#include "studio/state.h"
#include "support/store_scene.h"

namespace {
// No program is known: a restore that started velmora would fail, one in-process does not.
TEST(StudioOperations, ARestoreRunsInTheStudiosProcess) {
  StoreScene S;
  // Taken before the install, so the comparison after the restore is with the game as it was
  // before velmora touched it.
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Install({{4096}, 1, 1, false}, "SET.GP2"), RunEnd::Recorded);
  const StudioConfig NoProgram;
  std::vector<std::string> Lines;
  // Keep holds Lines by reference, so clearing Lines below readies the same callback for the
  // second restore.
  const StudioReport Keep = [&Lines](const std::string &Line) { Lines.push_back(Line); };
  ASSERT_EQ(StudioRestore(NoProgram, S.Game, 0, Keep), 0);
  // An ASSERT, because the indexing up to Lines[3] below would run past the end of a shorter
  // vector.
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0], S.Path("GP2.EXE") + " restored");
  // rfind from position 0 can match only at the start, so this is a prefix test; what follows "at
  // " is left open.
  EXPECT_EQ(Lines[2].rfind("2 files as they were before the run of SET.GP2 at ", 0), 0u);
  EXPECT_EQ(Lines[3], "No run is recorded before it.");
  EXPECT_TRUE(S.GameFiles() == Pristine);
  Lines.clear();
  // The first restore undid the one recorded run, so a second ends with 1 and a single line of
  // explanation.
  EXPECT_EQ(StudioRestore(NoProgram, S.Game, 0, Keep), 1);
  EXPECT_EQ(Lines, std::vector<std::string>{"velmora: no run of velmora is recorded in " + S.Game +
                                            ": nothing to undo"});
}

TEST(StudioOperations, TheStoresRecordAsJson) {
  StoreScene S;
  ASSERT_EQ(S.Install({{4096}, 1, 1, false}, "FIRST.GP2"), RunEnd::Recorded);
  ASSERT_EQ(S.Install({{4096}, 2, 0, false}, "SECOND.GP2"), RunEnd::Recorded);
  const StudioConfig Config;
  std::string Json, Why;
  // Success is 1 here and 0 means no installation, while StudioRestore above gives 0 for success.
  ASSERT_EQ(StudioHistory(Config, S.Game, Json, Why), 1) << Why;
  const StudioJson History = StudioJson::parse(Json);
  ASSERT_EQ(History["runs"].size(), 2u) << Json;
  // Newest first: run 2 is at index 0. Its install changed GP2.EXE after run 1, which is why run 1
  // has the match "changed".
  EXPECT_EQ(History["runs"][0]["number"], 2);
  EXPECT_EQ(History["runs"][0]["car_set"], "SECOND.GP2");
  EXPECT_EQ(History["runs"][0]["files"], StudioJson::array({"GP2.EXE"}));
  EXPECT_EQ(History["runs"][0]["match"], "as_left");
  EXPECT_TRUE(History["runs"][0]["first_changed"].is_null());
  EXPECT_EQ(History["runs"][1]["match"], "changed");
  EXPECT_EQ(History["runs"][1]["first_changed"], S.Path("GP2.EXE"));
  EXPECT_EQ(History["original"], true);

  ASSERT_EQ(StudioStatus(Config, S.Game, Json, Why), 1) << Why;
  const StudioJson Status = StudioJson::parse(Json);
  EXPECT_EQ(Status["installed"]["number"], 2) << Json;
  EXPECT_EQ(Status["match"], "as_left");
  EXPECT_TRUE(Status["first_changed"].is_null());

  EXPECT_EQ(StudioStatus(Config, S.Work / "NONE", Json, Why), 0);
  EXPECT_EQ(Why, S.Work / "NONE" + " is not a GP2 installation (no GP2.EXE)");
}
} // namespace
