// convert_win32_test.cpp - ConvertBitmap on Windows: the converter's quoted command line
#include <gtest/gtest.h>

#include "support/convert_scene.h"
#include "support/texts.h"

namespace {
using Scene = ConvertScene;

// " -BWILLIAMS.BMP" " \"-J" + game + "\\GAMEJAMS\\WILLIAMS.JAM\"" " -Y": 45 characters and the
// game's, two more than without the quotes that keep a game directory with a space whole.
TEST(ConvertBitmap, AnArgumentWithASpaceArrivesWholeAndItsQuotesCount) {
  struct Case {
    const char *Name;
    size_t GameLength;
    int Result;
  };
  const Case Cases[] = {
      {.Name = "126 characters", .GameLength = 81, .Result = 1},
      {.Name = "127 characters", .GameLength = 82, .Result = 0},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Scene S;
    S.Converter("GP2JAM.EXE");
    std::string Game(c.GameLength, 'g');
    Game[3] = ' ';
    S.Jams(Game);
    S.CarSet(MakeCarSetRecipe(45, 160));
    const Scene::Outcome R = S.Convert(0, "SET.GP2", Game);
    EXPECT_EQ(R.Result, c.Result);
    ASSERT_EQ(S.Calls(), c.Result);
    if (c.Result) {
      EXPECT_EQ(S.Args(0),
                (std::vector<std::string>{"", "-BWILLIAMS.BMP",
                                          "-J" + Game + "\\GAMEJAMS\\WILLIAMS.JAM", "-Y"}));
    } else {
      EXPECT_EQ(R.Stderr, BannerText + "Error Patching WILLIAMS.JAM!\n\n");
    }
  }
}
} // namespace
