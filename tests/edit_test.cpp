// edit_test.cpp - the Studio's Save: the car set built in memory and put in place at once, its
// answer the writer's result record, and nothing left beside the output when it fails
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "artwork/convert.h"
#include "commands/look.h"
#include "host/resolve.h"
#include "support/jam_fixture.h"
#include "support/save_scene.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// The pixels of bitmap Index in a car set as a BMP file, as a paint program would save them.
std::vector<uint8_t> PictureFile(const std::string &CarSet, int Index) {
  QuietReporter Quiet;
  LookCarSet Set;
  EXPECT_FALSE(ReadLookCarSet(CarSet, RefuseDamage, 1, &Set, Quiet));
  std::vector<uint8_t> Bmp;
  EXPECT_TRUE(BitmapFileBytes(Set, Index, 0, &Bmp));
  return Bmp;
}

std::string Base64Of(const std::vector<uint8_t> &Bytes) {
  return StudioBase64(std::string(Bytes.begin(), Bytes.end()));
}

TEST(StudioSave, EditsAndADroppedPictureInOneReplaceWithNothingBeside) {
  SaveScene S(45);
  const std::string Out = S.Dir / "NEW.GP2";
  // Driver 0's new name, and car 3 painted as car 0 is.
  const Json Request = {{"path", S.Dir / "SET.GP2"},
                        {"out", Out},
                        {"edits", {{"Drivers[0].Name", "Ilka Varno"}}},
                        {"pictures", {{"3", Base64Of(PictureFile(S.Dir / "SET.GP2", 0))}}}};
  const auto [Status, Answer] = S.Save(Request);
  ASSERT_EQ(Status, 200) << Answer.dump();
  EXPECT_EQ(Answer["written"], HostResolvePath(Out));
  EXPECT_EQ(Answer["files"], Json::array({HostResolvePath(Out)}));
  EXPECT_TRUE(Answer["refusal"].is_null());
  EXPECT_EQ(Answer["status"], 0);
  ASSERT_FALSE(Answer["lines"].empty());
  EXPECT_NE(
      Answer["lines"].back().get<std::string>().find(
          " - Car set written: version 160, with tyres, with game settings, over SOURCE.GP2."),
      std::string::npos);
  EXPECT_EQ(ListDir(S.Dir.Path), (std::vector<std::string>{"NEW.GP2", "SET.GP2"}));

  const std::vector<uint8_t> Car0 = PictureFile(Out, 0), Car3 = PictureFile(Out, 3);
  EXPECT_TRUE(Car0 == Car3);
  EXPECT_FALSE(PictureFile(S.Dir / "SET.GP2", 3) == Car3);
  const StudioAnswer Info = StudioCarSet(S.State, Out);
  EXPECT_EQ(Json::parse(Info.Body)["drivers"][0]["name"]["text"], "Ilka Varno");
}

// Each refusal answers with its kind and reason, and leaves the folder as it was.
TEST(StudioSave, ARefusedSaveLeavesNothing) {
  SaveScene S(45);
  WriteWholeFile(S.Dir / "JUNK.GP2", {'n', 'o', 't'});
  WriteWholeFile(S.Dir / "OLD.GP2", {'o', 'l', 'd'});
  const std::string Wrong = Base64Of(BuildBmp(256, 100, std::vector<uint8_t>(256 * 100, 7)));
  struct Case {
    const char *Name;
    Json Request;
    int Status;
    std::string Error; // the start of the reason
  };
  const Case Cases[] = {
      {"a picture of the wrong size",
       {{"path", S.Dir / "SET.GP2"}, {"out", S.Dir / "NEW.GP2"}, {"pictures", {{"4", Wrong}}}},
       400,
       "FOOTWORK.BMP - wrong size"},
      {"a car set that does not open, with the reason the command line gives",
       {{"path", S.Dir / "JUNK.GP2"}, {"out", S.Dir / "NEW.GP2"}},
       422,
       HostResolvePath(S.Dir / "JUNK.GP2") + " - Not a supported Quillon Car Set!"},
      {"a field that does not pass",
       {{"path", S.Dir / "SET.GP2"},
        {"out", S.Dir / "NEW.GP2"},
        {"edits", {{"Teams[0].RPower", 70000}}}},
       422,
       "a field does not pass the checks"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::string> Before = ListDir(S.Dir.Path);
    const auto [Status, Answer] = S.Save(c.Request);
    EXPECT_EQ(Status, c.Status) << Answer.dump();
    EXPECT_EQ(Answer.value("error", "").rfind(c.Error, 0), 0u) << Answer.dump();
    EXPECT_EQ(ListDir(S.Dir.Path), Before);
  }
  const auto [Status, Answer] = S.Save(
      {{"path", S.Dir / "SET.GP2"}, {"out", S.Dir / "NEW.GP2"}, {"pictures", {{"4", Wrong}}}});
  EXPECT_EQ(Answer["refusal"]["kind"], "refused");
  EXPECT_TRUE(Answer["files"].empty());
  EXPECT_TRUE(Answer["written"].is_null());
  EXPECT_EQ(ReadWholeFile(S.Dir / "OLD.GP2"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}
} // namespace
