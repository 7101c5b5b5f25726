// studio_views_test.cpp - the routes of the page's views, through the Studio's request handler:
// pictures as palette indexes, exports in the game palette, the game's JAMs, what the game gets
// for a draft, and a draft installed without a file of it in the user's folders
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "artwork/convert.h"
#include "carset/layout.h"
#include "commands/look.h"
#include "picture/bmp.h"
#include "picture/import.h"
#include "picture/palette.h"
#include "studio/api.h"
#include "studio/routes.h"
#include "studio/state.h"
#include "studio/views.h"
#include "support/install_fixture.h"
#include "support/look.h"
#include "support/run.h"
#include "support/studio_scene.h"

using Json = nlohmann::json;

namespace {
// A folder with a car set and an installation.
struct ViewScene : StudioHandlerScene {
  // Both are full paths inside the scratch directory Dir. Tests rewrite CarSet in place and add
  // files under Game, and each test builds its own scene.
  std::string CarSet, Game;
  ViewScene() {
    CarSet = Dir / "SET.GP2";
    WriteWholeFile(CarSet, BuildCarSet(NamedRecipe(33, 160)));
    Game = Dir / "GP2";
    std::filesystem::create_directory(FsPath(Game));
    BuildInstallation(Game, InstallRecipe{});
  }
  // A null Body goes out as an empty request body, not as the text "null". Parsing runs with
  // exceptions off, so an answer that is no JSON gives a discarded value, on which contains() is
  // false: the ASSERT_TRUE checks on a key then fail in the test instead of throwing. The status
  // is dropped here; tests that need it call Ask.
  Json AskJson(const std::string &Method, const std::string &Target, const Json &Body = nullptr) {
    return Json::parse(Ask(Method, Target, Body.is_null() ? "" : Body.dump()).Body, nullptr, false);
  }
  // Follows job Id to its end: its lines and its status.
  std::pair<std::vector<std::string>, int> Finish(int Id) {
    // 600 tries with 20 ms between them give a job at least 12 seconds. Each try fetches the whole
    // job again, so the lines returned are those of the answer that said it was done.
    for (int Tries = 0; Tries < 600; ++Tries) {
      const Json Job = AskJson("GET", "/api/jobs/" + std::to_string(Id));
      if (Job["done"].get<bool>())
        return {Job["lines"].get<std::vector<std::string>>(), Job["status"]};
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A job still running after the last try gives no lines and -99, which fails the callers'
    // check for status 0.
    return {{}, -99};
  }
};

// Percent-encodes everything but letters and digits, so a path can stand as one query value:
// "/a.b" becomes "%2Fa%2Eb". The loop variable is an unsigned char because isalnum takes no
// negative values, and because a byte above 127 would otherwise print as more than two hex digits.
std::string Escaped(const std::string &Text) {
  std::string Out;
  for (const unsigned char C : Text) {
    // Room for the percent sign, two hex digits and the closing zero.
    char Hex[4];
    std::snprintf(Hex, sizeof Hex, "%%%02X", C);
    Out += std::isalnum(C) ? std::string(1, static_cast<char>(C)) : std::string(Hex);
  }
  return Out;
}

// The name is compared exactly, case included, and the first match wins. A missing header reads as
// an empty string, so a test should also check the value itself, as the hash's length is checked
// below.
std::string Header(const StudioAnswer &A, const std::string &Name) {
  for (const auto &[Key, Value] : A.Headers)
    if (Key == Name) return Value;
  return "";
}

// The indexes of picture Index of the car set, top row first, as the export reads them.
std::vector<uint8_t> PictureIndexes(const std::string &CarSet, int Index) {
  // This reads the file itself and so gives the expected values for the route's answers. The
  // checks are EXPECT, since ASSERT can't be used in a function that returns a value.
  LookCarSet Set;
  std::string Damage;
  EXPECT_TRUE(StudioReadCarSet(CarSet, Set, Damage));
  std::vector<uint8_t> Bmp, Pixels;
  EXPECT_TRUE(BitmapFileBytes(Set, Index, 0, &Bmp));
  const int Rows = BitmapRows[static_cast<size_t>(Index)];
  // A BMP stores its bottom row first, so the file's rows are taken from the last to the first.
  // With 164 rows, file row 163 is the top of the picture and goes in first.
  for (int r = Rows - 1; r >= 0; --r)
    Pixels.insert(Pixels.end(), Bmp.begin() + BmpPixelsAt + r * BitmapWidth,
                  Bmp.begin() + BmpPixelsAt + (r + 1) * BitmapWidth);
  return Pixels;
}
} // namespace

TEST(StudioViews, EveryPictureAsPaletteIndexesInOneAnswerWithThePaletteOnce) {
  ViewScene S;
  const StudioAnswer A = S.Ask("GET", "/api/carset/indexes?path=" + Escaped(S.CarSet) + "&fix=0");
  ASSERT_EQ(A.Status, 200) << A.Body;
  // The palette leads the answer with 256 colours of three bytes each, 768 in all, and the
  // pictures follow with nothing between them.
  size_t Expected = 768;
  for (int Index = 0; Index < BitmapCount; ++Index)
    Expected += static_cast<size_t>(BitmapBytes(Index));
  ASSERT_EQ(A.Body.size(), Expected);
  // Colour i starts at byte 3 * i, red first and blue two bytes on: colour 10 has its red at 30
  // and its blue at 32.
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<uint8_t>(A.Body[3 * i]), PaletteRed(static_cast<uint8_t>(i)));
    EXPECT_EQ(static_cast<uint8_t>(A.Body[3 * i + 2]), PaletteBlue(static_cast<uint8_t>(i)));
  }
  // The pictures in index order, each top row first: the last one ends the answer.
  for (const int Index : {0, 14, 18}) {
    SCOPED_TRACE(Index);
    // A picture starts after the palette and all the pictures before it. For index 14 that is 768
    // + 14 * 41984 = 588544, as each of the fourteen cars has 256 x 164 pixels.
    size_t From = 768;
    for (int k = 0; k < Index; ++k)
      From += static_cast<size_t>(BitmapBytes(k));
    const std::vector<uint8_t> Pixels = PictureIndexes(S.CarSet, Index);
    EXPECT_EQ(A.Body.compare(From, Pixels.size(), std::string(Pixels.begin(), Pixels.end())), 0);
  }
  // The draft is kept under the content's hash: another content, another hash.
  const std::string Hash = Header(A, "X-Car-Set-Hash");
  EXPECT_EQ(Hash.size(), 32u);
  // The new car set goes to the same path, so a hash made from the path would not change and the
  // check below would fail.
  WriteWholeFile(S.CarSet, BuildCarSet(NamedRecipe(34, 160)));
  const StudioAnswer B = S.Ask("GET", "/api/carset/indexes?path=" + Escaped(S.CarSet));
  EXPECT_NE(Header(B, "X-Car-Set-Hash"), Hash);

  // The three refusals are kept apart by status. GP2.EXE lies in a folder that may be read, so it
  // gets past the path check and is refused for its content.
  const struct {
    const char *Name;
    std::string Path;
    int Status;
  } Refused[] = {{"nothing there", S.Dir / "NONE.GP2", 404},
                 {"outside the folders", "/", 403},
                 {"not a car set", S.Game + "/GP2.EXE", 422}};
  for (const auto &R : Refused) {
    SCOPED_TRACE(R.Name);
    EXPECT_EQ(S.Ask("GET", "/api/carset/indexes?path=" + Escaped(R.Path)).Status, R.Status);
  }
}

TEST(StudioViews, ExportsInTheGamePaletteReadBackIndexForIndex) {
  ViewScene S;
  // Picture 0 is a car, 256 x 164, so the body sent is 41984 bytes, one index a pixel. The route
  // is told the width and works out the rows from the length.
  const std::vector<uint8_t> Pixels = PictureIndexes(S.CarSet, 0);
  const std::string Body(Pixels.begin(), Pixels.end());
  for (const char *Format : {"png", "bmp"}) {
    SCOPED_TRACE(Format);
    const StudioAnswer A =
        S.Ask("POST",
              std::string("/api/picture/export?width=256&format=") + Format + "&name=WILLIAMS/../x",
              Body);
    ASSERT_EQ(A.Status, 200) << A.Body;
    // The slashes and dots of the given name are dropped and its letters kept, so "WILLIAMS/../x"
    // becomes "WILLIAMSx" and the one dot left is that of the format's ending.
    EXPECT_EQ(Header(A, "Content-Disposition"),
              std::string("attachment; filename=\"WILLIAMSx.") + Format + "\"");
    std::vector<uint8_t> Back;
    PictureMapping Mapping;
    std::string Reason;
    ASSERT_TRUE(ImportPicture(reinterpret_cast<const uint8_t *>(A.Body.data()), A.Body.size(), 164,
                              Back, Mapping, Reason, Pixels.data()))
        << Reason;
    // Indexes are compared, not colours: if two palette entries shared a colour, a picture could
    // look the same and still fail here.
    EXPECT_EQ(Back, Pixels);
    EXPECT_EQ(Mapping.ChangedPixels, 0u);
  }
  // A texture of an odd width: each BMP row padded to four bytes, the file's size says so.
  const StudioAnswer Odd =
      S.Ask("POST", "/api/picture/export?width=57&format=bmp", std::string(57 * 3, '\x07'));
  ASSERT_EQ(Odd.Status, 200);
  // Width 57 is padded to 60, so three rows take 180 bytes after the headers and colour table,
  // though the pixels sent were 171.
  EXPECT_EQ(Odd.Body.size(), static_cast<size_t>(BmpPixelsAt + 60 * 3));

  // "Rows not whole" sends 41984 pixels at width 255: 164 rows take 41820, and the 164 pixels left
  // over make no full row.
  const struct {
    const char *Name;
    std::string Target, Body;
  } Refused[] = {
      {"no width", "/api/picture/export?format=png", Body},
      {"width 0", "/api/picture/export?width=0&format=png", Body},
      {"rows not whole", "/api/picture/export?width=255&format=png", Body},
      {"no pixels", "/api/picture/export?width=256&format=png", ""},
      {"another format", "/api/picture/export?width=256&format=gif", Body},
      {"a GET", "/api/picture/export?width=256&format=png", ""},
  };
  for (const auto &R : Refused) {
    SCOPED_TRACE(R.Name);
    // The method hangs on the case's name, so renaming "a GET" in the table would turn it into a
    // POST without pixels, which is the "no pixels" case again.
    const StudioAnswer A = S.Ask(std::string(R.Name) == "a GET" ? "GET" : "POST", R.Target, R.Body);
    EXPECT_GE(A.Status, 400);
    EXPECT_TRUE(Json::parse(A.Body, nullptr, false).contains("error"));
  }
}

TEST(StudioViews, APictureGivenIsMappedWithTheDitherAskedFor) {
  ViewScene S;
  // A truecolour gradient no palette colour matches: dithered only when asked.
  std::vector<uint8_t> Bmp(54 + 256 * 164 * 3);
  // The headers filled in here describe an 8-bit picture with a colour table; the lines below turn
  // them into those of a 24-bit one. The rows need no padding, as 256 * 3 = 768 is a multiple of
  // four.
  FillBitmapHeaders(Bmp.data(), Bmp.data() + 14, 256, 164);
  // 24 bits a pixel, no colour table: the pixels right after the headers.
  Bmp[14 + BmiBitCountAt] = 24;
  // Eight bytes cover two neighbouring 32-bit fields, the colours used and the important colours.
  // Both must be zero, or a reader would look for a colour table that isn't there.
  std::fill_n(Bmp.begin() + 14 + BmiClrUsedAt, 8, uint8_t{0});
  // The pixels start after 14 + 40 = 54 header bytes. With a 256-colour table the offset would be
  // 1078, or 0x0436, so the second byte has to be cleared too.
  Bmp[BmpOffBitsAt] = 54;
  Bmp[BmpOffBitsAt + 1] = 0;
  // BMP pixels are stored blue, green, red. Blue runs from 0 to 255 along a row, green from 0 to
  // 163 from row to row, and red stays at 77.
  for (size_t k = 0; k < 256 * 164; ++k) {
    Bmp[54 + 3 * k] = static_cast<uint8_t>(k % 256);
    Bmp[54 + 3 * k + 1] = static_cast<uint8_t>(k / 256);
    Bmp[54 + 3 * k + 2] = 77;
  }
  const std::string File(Bmp.begin(), Bmp.end());
  for (const int Dither : {0, 1}) {
    SCOPED_TRACE(Dither);
    const Json Mapped = Json::parse(
        S.Ask("POST", "/api/picture/map?index=3&dither=" + std::to_string(Dither), File).Body);
    ASSERT_TRUE(Mapped.contains("indexes")) << Mapped.dump();
    EXPECT_EQ(Mapped["dithered"], Dither == 1);
    EXPECT_GT(Mapped["changed_pixels"], 0);
  }
  // The same file fits car 3 but not the helmet at index 14, which has 180 rows. The message must
  // name the size wanted, so that the user can mend the picture.
  const Json Refused = Json::parse(S.Ask("POST", "/api/picture/map?index=14", File).Body);
  EXPECT_NE(Refused["error"].get<std::string>().find("256 x 180"), std::string::npos)
      << Refused.dump();
  // Valid indexes run from 0 to 18, so 19 is the first one past the end.
  EXPECT_EQ(S.Ask("POST", "/api/picture/map?index=19", File).Status, 400);
}

TEST(StudioViews, ThePaletteInEachFormatAndNoOther) {
  ViewScene S;
  EXPECT_EQ(S.Ask("GET", "/api/palette?format=rgb").Body.size(), 768u);
  EXPECT_EQ(S.Ask("GET", "/api/palette?format=gpl").Body.rfind("GIMP Palette", 0), 0u);
  EXPECT_EQ(S.Ask("GET", "/api/palette?format=act").Body.size(), 768u);
  EXPECT_EQ(S.Ask("GET", "/api/palette?format=png").Body.rfind("\x89PNG", 0), 0u);
  // "gpl.exe" begins with a valid format and "..%2Fx.gpl" ends with one, so a match on part of the
  // name would let them through.
  for (const char *Bad : {"", "bmp", "gpl.exe", "..%2Fx.gpl", "GPL.x"}) {
    SCOPED_TRACE(Bad);
    EXPECT_EQ(S.Ask("GET", std::string("/api/palette?format=") + Bad).Status, 400);
  }
}

TEST(StudioViews, TheGamesJamsListedAndReadWithinGameJamsOnly) {
  ViewScene S;
  const Json List = S.AskJson("GET", "/api/game/jams?game=" + Escaped(S.Game));
  ASSERT_TRUE(List.contains("jams")) << List.dump();
  EXPECT_EQ(List["jams"].size(), static_cast<size_t>(BitmapCount));
  // A JAM in a folder below GAMEJAMS is listed too, by its path there.
  std::filesystem::create_directory(FsPath(S.Game + "/GAMEJAMS/TRACKS"));
  std::filesystem::copy_file(FsPath(S.Game + "/GAMEJAMS/WILLIAMS.JAM"),
                             FsPath(S.Game + "/GAMEJAMS/TRACKS/MONZA.JAM"));
  // The name is a proper JAM name but the 100 bytes are no JAM, so it's the reading that has to
  // refuse it, with 422 in the table below.
  WriteWholeFile(S.Game + "/GAMEJAMS/BROKEN.JAM", std::vector<uint8_t>(100, 0x5A));
  const Json More = S.AskJson("GET", "/api/game/jams?game=" + Escaped(S.Game));
  std::vector<std::string> Names;
  for (const Json &Jam : More["jams"])
    Names.push_back(Jam["name"]);
  EXPECT_NE(std::find(Names.begin(), Names.end(), "TRACKS/MONZA.JAM"), Names.end());

  const Json Jam =
      S.AskJson("GET", "/api/game/jam?game=" + Escaped(S.Game) + "&name=TRACKS%2FMONZA.JAM");
  ASSERT_TRUE(Jam.contains("textures")) << Jam.dump();
  EXPECT_EQ(Jam["height"], 164);
  std::string Pixels;
  ASSERT_TRUE(StudioFromBase64(Jam["pixels"].get<std::string>(), Pixels));
  EXPECT_EQ(Pixels.size(), 256u * 164u);
  EXPECT_GE(Jam["textures"].size(), 1u);

  // The names stand here already percent-encoded and go into the target as they are; passing them
  // through Escaped would turn each % into %25. A malformed name is 400, a well-formed one with no
  // file behind it 404 (a folder counts as that), and a file that can't be read as a JAM 422.
  const struct {
    const char *Name;
    std::string Jam;
    int Status;
  } Refused[] = {
      {"a folder up", "..%2FGP2.EXE", 400},
      {"a folder up inside", "TRACKS%2F..%2F..%2FGP2.EXE", 400},
      {"absolute", "%2Fetc%2Fpasswd", 400},
      {"a backslash", "TRACKS%5CMONZA.JAM", 400},
      {"empty", "", 400},
      {"missing", "NONE.JAM", 404},
      {"a folder", "TRACKS", 404},
      {"not a JAM", "BROKEN.JAM", 422},
  };
  for (const auto &R : Refused) {
    SCOPED_TRACE(R.Name);
    EXPECT_EQ(S.Ask("GET", "/api/game/jam?game=" + Escaped(S.Game) + "&name=" + R.Jam).Status,
              R.Status);
  }
  EXPECT_EQ(S.Ask("GET", "/api/game/jams?game=%2F").Status, 403);
}

TEST(StudioViews, WhatTheGameGetsFollowsTheEditsItCanHold) {
  ViewScene S;
  // The answer without edits is the baseline for the fields whose edits are refused further down.
  const Json Before = S.AskJson("POST", "/api/carset/derive", {{"path", S.CarSet}});
  ASSERT_TRUE(Before.contains("teams")) << Before.dump();
  // Good and bad edits go in one request, to show that a bad one spoils neither the answer nor the
  // others. 70000 is too big for 16 bits and 300 for a byte; team 99 and team x don't exist.
  const Json After = S.AskJson("POST", "/api/carset/derive",
                               {{"path", S.CarSet},
                                {"edits",
                                 {{"Teams[0].RPower", 33500},
                                  {"Teams[0].PitPos", 3},
                                  {"Teams[1].CarNumberA", 9},
                                  {"Teams[1].ZeroFlagA", 1},
                                  {"Teams[2].CarNumberB", 9},
                                  {"Teams[2].TopBitFlagB", 1},
                                  {"Teams[3].QPower", 70000},
                                  {"Teams[4].Cockpit", {1, 2, 300}},
                                  {"Drivers[0].Name", "Someone"},
                                  {"Teams[99].RPower", 1},
                                  {"Teams[x].RPower", 1}}}});
  ASSERT_TRUE(After.contains("teams")) << After.dump();
  EXPECT_EQ(After["teams"][0]["rpower"]["game"], 781);
  EXPECT_EQ(After["teams"][0]["pit_position"]["value"], 3);
  EXPECT_EQ(After["teams"][1]["cars"][0]["game"], 0);   // the zero flag
  EXPECT_EQ(After["teams"][2]["cars"][1]["game"], 137); // 9 with the top bit
  // What a field cannot hold leaves its value as it was: the checks say why.
  EXPECT_EQ(After["teams"][3]["qpower"], Before["teams"][3]["qpower"]);
  // One bad byte of three refuses the whole list: the 1 and 2 before the 300 are not taken over
  // either.
  EXPECT_EQ(After["teams"][4]["cockpit"], Before["teams"][4]["cockpit"]);
  // An edits value that is no object at all refuses the request, unlike a single bad edit inside
  // one.
  EXPECT_EQ(
      S.Ask("POST", "/api/carset/derive", Json{{"path", S.CarSet}, {"edits", 1}}.dump()).Status,
      400);
  EXPECT_EQ(S.Ask("POST", "/api/carset/derive", Json{{"path", "/"}}.dump()).Status, 403);
}

TEST(StudioViews, ADraftIsInstalledFromTheStudiosOwnFolderUnderItsCarSetsName) {
  ViewScene S;
  // The data alone: the pictures' way through the converter is the install's own.
  const Json DataOnly = {{"no_cars", true}, {"no_helmets", true}, {"no_tyres", true}};
  // The dry run comes first, so that the later checks can show it left no run in the history.
  const Json Dry = S.AskJson("POST", "/api/install/draft",
                             {{"car_set", S.CarSet},
                              {"game", S.Game},
                              {"dry_run", true},
                              {"options", DataOnly},
                              {"edits", {{"Drivers[0].Name", "Zed Zed"}}}});
  ASSERT_TRUE(Dry.contains("job")) << Dry.dump();
  const auto [Lines, Status] = S.Finish(Dry["job"]);
  EXPECT_EQ(Status, 0);
  std::string All;
  for (const std::string &Line : Lines)
    All += Line + "\n";
  EXPECT_NE(All.find("-> \"Zed Zed\""), std::string::npos) << All;
  // The user should see the car set's own name in the lines, not that of the temporary draft file.
  EXPECT_EQ(All.find("draft-"), std::string::npos) << All;

  // Nothing of a draft stays in the Studio's folder, and none was written beside the car set.
  std::string Why;
  const std::string Work = StudioWorkFolder(S.State, Why);
  ASSERT_FALSE(Work.empty()) << Why;
  // This has to come after Finish: while the job runs, its draft may still be in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(FsPath(Work)));
  size_t Files = 0;
  // The iterator doesn't go down into folders, so the whole installation counts as one entry.
  for ([[maybe_unused]] const auto &Entry : std::filesystem::directory_iterator(FsPath(S.Dir.Path)))
    ++Files;
  EXPECT_EQ(Files, 2u); // SET.GP2 and GP2

  // A refused edit is said with its field, and the game is free again for the next run.
  const StudioAnswer Bad = S.Ask("POST", "/api/install/draft",
                                 Json{{"car_set", S.CarSet},
                                      {"game", S.Game},
                                      {"dry_run", true},
                                      {"edits", {{"Teams[0].CarNumberA", 300}}}}
                                     .dump());
  // 300 doesn't fit the byte that holds a car number. Here a bad edit stops the install, while the
  // derive route above just leaves the value as it was.
  EXPECT_EQ(Bad.Status, 422);
  EXPECT_TRUE(Json::parse(Bad.Body)["errors"].contains("Teams[0].CarNumberA")) << Bad.Body;

  // Without dry_run this one writes to the game. It would not get a job if the dry run or the
  // refused draft still held the game.
  const Json Real = S.AskJson("POST", "/api/install/draft",
                              {{"car_set", S.CarSet},
                               {"game", S.Game},
                               {"options", DataOnly},
                               {"edits", {{"Drivers[0].Name", "Zed Zed"}}}});
  ASSERT_TRUE(Real.contains("job")) << Real.dump();
  const auto [RealLines, RealStatus] = S.Finish(Real["job"]);
  EXPECT_EQ(RealStatus, 0) << ::testing::PrintToString(RealLines);
  const std::vector<uint8_t> Exe = ReadWholeFile(S.Game + "/GP2.EXE");
  EXPECT_NE(std::search(Exe.begin(), Exe.end(), std::begin("Zed Zed"), std::end("Zed Zed") - 1),
            Exe.end());
  // The run is recorded under the car set the user opened.
  const Json History = S.AskJson("GET", "/api/history?game=" + Escaped(S.Game));
  // Exactly one run: neither the dry run nor the refused draft before it may leave an entry.
  ASSERT_EQ(History["runs"].size(), 1u) << History.dump();
  EXPECT_EQ(History["runs"][0]["car_set"], S.CarSet);

  // None of these asks for a dry run, so each must be refused before anything is installed. "AAAA"
  // is valid base64 for three bytes, so that case fails as a picture and not as text.
  const struct {
    const char *Name;
    Json Request;
    int Status;
  } Refused[] = {
      {"no car set", {{"game", S.Game}}, 400},
      {"a car set outside", {{"car_set", "/"}, {"game", S.Game}}, 403},
      {"no game", {{"car_set", S.CarSet}}, 400},
      {"a picture that is no picture",
       {{"car_set", S.CarSet}, {"game", S.Game}, {"pictures", {{"0", "AAAA"}}}},
       422},
  };
  for (const auto &R : Refused) {
    SCOPED_TRACE(R.Name);
    EXPECT_EQ(S.Ask("POST", "/api/install/draft", R.Request.dump()).Status, R.Status);
  }
}

TEST(StudioViews, APageWithoutThisStartsTokenIsToldSoInWords) {
  ViewScene S;
  // The request is made by hand and given straight to StudioHandle, so that it carries the cookie
  // set here. Only the target changes between the two calls.
  StudioRequest R;
  R.Method = "GET";
  R.Target = "/";
  R.Host = "127.0.0.1:1";
  R.Cookie = "velmora_studio_1=00000000000000000000000000000000";
  const StudioAnswer Page = StudioHandle(S.State, R);
  EXPECT_EQ(Page.Status, 403);
  EXPECT_EQ(Page.ContentType.rfind("text/html", 0), 0u);
  EXPECT_NE(Page.Body.find("earlier start"), std::string::npos);
  R.Target = "/api/library";
  // The same refusal comes as a page for a browser's address and as JSON for an API path, where a
  // script reads it.
  EXPECT_EQ(StudioHandle(S.State, R).ContentType, "application/json");
}
