// studio_paint_posix_test.cpp - a picture out in the user's paint program: written as an indexed
// PNG into the Studio's private folder, opened by a stand-in program, each save taken back; and
// a JAM that is a link, never read
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>

#include "carset/layout.h"
#include "picture/import.h"
#include "studio/api.h"
#include "studio/routes.h"
#include "studio/state.h"
#include "studio/views.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/studio_scene.h"

using Json = nlohmann::json;

namespace {
void WriteText(const std::string &Path, const std::string &Text) {
  WriteWholeFile(Path, std::vector<uint8_t>(Text.begin(), Text.end()));
}

struct PaintScene : StudioHandlerScene {
  std::string Opener;
  PaintScene() {
    std::filesystem::create_directory(FsPath(Dir / "GP2"));
    BuildInstallation(Dir / "GP2", InstallRecipe{});
    // The stand-in paints what NEXT holds into the file it is given, as a program saves: anew.
    Opener = Dir / "opener";
    WriteText(Opener, std::string("#!/bin/sh\necho \"$1\" > '") + (Dir / "GIVEN") +
                          "'\nwhile [ ! -e '" + (Dir / "NEXT") + "' ]; do sleep 0.05; done\n" +
                          "cp '" + (Dir / "NEXT") + "' \"$1.new\" && mv \"$1.new\" \"$1\"\n");
    chmod(Opener.c_str(), 0755);
    setenv("VELMORA_STUDIO_OPENER", Opener.c_str(), 1);
  }
  ~PaintScene() { unsetenv("VELMORA_STUDIO_OPENER"); }
  // The paint's state once its version reaches Version (or after some seconds).
  Json WaitFor(int Id, int Version) {
    Json Last;
    for (int Tries = 0; Tries < 200; ++Tries) {
      Last = Json::parse(Ask("GET", "/api/paint?id=" + std::to_string(Id)).Body);
      if (Last["version"] >= Version) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return Last;
  }
};

std::string Stripes(int Rows, int Step) {
  std::string Pixels(static_cast<size_t>(256 * Rows), '\0');
  for (size_t k = 0; k < Pixels.size(); ++k)
    Pixels[k] = static_cast<char>(64 + (k % 256) / static_cast<size_t>(Step));
  return Pixels;
}
} // namespace

TEST(StudioPaint, APictureOutInThePaintProgramComesBackAtEachSave) {
  PaintScene S;
  const std::string Written = Stripes(164, 16);
  const StudioAnswer Started = S.Ask("POST", "/api/paint?index=0&name=..%2F..%2FWILLIAMS", Written);
  ASSERT_EQ(Started.Status, 201) << Started.Body;
  const Json Paint = Json::parse(Started.Body);
  const std::string File = Paint["file"];
  // Only a file of the Studio's own, in its private folder, is opened: the name given adds
  // its letters and nothing else.
  std::string Why;
  const std::string Work = StudioWorkFolder(S.State, Why);
  EXPECT_EQ(std::filesystem::path(File).parent_path(), std::filesystem::path(Work));
  EXPECT_EQ(std::filesystem::path(File).filename(), "1-WILLIAMS.png");
  struct stat Info;
  ASSERT_EQ(stat(Work.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0700u);
  // What the program is given: the picture as an indexed PNG in the game palette.
  std::vector<uint8_t> Png = ReadWholeFile(File), Back;
  PictureMapping Mapping;
  ASSERT_TRUE(ImportPicture(Png.data(), Png.size(), 164, Back, Mapping, Why)) << Why;
  EXPECT_EQ(std::string(Back.begin(), Back.end()), Written);
  EXPECT_EQ(Json::parse(S.Ask("GET", "/api/paint?id=1").Body)["version"], 0);

  // A save of the program: taken back into the game palette, index for index.
  const std::string Painted = Stripes(164, 32);
  const StudioAnswer Export = S.Ask("POST", "/api/picture/export?width=256&format=png", Painted);
  WriteText(S.Dir / "NEXT", Export.Body);
  const Json First = S.WaitFor(1, 1);
  ASSERT_EQ(First["version"], 1) << First.dump();
  std::string Taken;
  ASSERT_TRUE(StudioFromBase64(First["taken"]["indexes"].get<std::string>(), Taken));
  EXPECT_EQ(Taken, Painted);
  const std::vector<uint8_t> Given = ReadWholeFile(S.Dir / "GIVEN");
  EXPECT_EQ(std::string(Given.begin(), Given.end()), File + "\n");

  // A save the import refuses is said as the refusal, and the next good one is taken again.
  WriteText(File, "not a picture");
  const Json Refused = S.WaitFor(1, 2);
  EXPECT_TRUE(Refused["taken"].contains("error")) << Refused.dump();
  WriteText(File, Export.Body);
  EXPECT_FALSE(S.WaitFor(1, 3)["taken"].contains("error"));

  const struct {
    const char *Name;
    std::string Target, Body;
    int Status;
  } Cases[] = {{"no such picture", "/api/paint?index=19", Written, 400},
               {"too few indexes", "/api/paint?index=0", Written.substr(1), 400},
               {"a helmet's rows for a car", "/api/paint?index=14", Written, 400},
               {"no such paint", "/api/paint?id=9", "", 404}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(S.Ask(C.Body.empty() ? "GET" : "POST", C.Target, C.Body).Status, C.Status);
  }
}

TEST(StudioPaint, AJamThatIsALinkIsNeitherListedNorRead) {
  PaintScene S;
  const std::string Jams = S.Dir / "GP2/GAMEJAMS";
  WriteText(S.Dir / "SECRET", "outside");
  std::filesystem::create_symlink(FsPath(S.Dir / "SECRET"), FsPath(Jams + "/LINKED.JAM"));
  std::filesystem::create_directory_symlink("/", FsPath(Jams + "/ROOT"));
  const Json List = Json::parse(S.Ask("GET", "/api/game/jams?game=" + S.Dir / "GP2").Body);
  for (const Json &Jam : List["jams"]) {
    SCOPED_TRACE(Jam.dump());
    EXPECT_EQ(Jam["name"].get<std::string>().find("LINKED"), std::string::npos);
    EXPECT_EQ(Jam["name"].get<std::string>().rfind("ROOT", 0), std::string::npos);
  }
  EXPECT_EQ(S.Ask("GET", "/api/game/jam?game=" + S.Dir / "GP2" + "&name=LINKED.JAM").Status, 403);
  EXPECT_EQ(
      S.Ask("GET", "/api/game/jam?game=" + S.Dir / "GP2" + "&name=ROOT%2Fetc%2Fpasswd").Status,
      403);
}
