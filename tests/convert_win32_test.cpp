// convert_win32_test.cpp - ConvertBitmap on Windows: the converter's quoted command line
#include <gtest/gtest.h>

#include "support/convert_scene.h"
#include "support/texts.h"

namespace {
using Scene = ConvertScene;

// A game directory with a space arrives whole, quoted, however long the command line is: the
// DOS limit of 126 characters is gone.
TEST(ConvertBitmap, AnArgumentWithASpaceArrivesWhole) {
  struct Case {
    const char *Name;
    size_t GameLength;
    const char *Letter = "g"; // one of the game directory's
  };
  const Case Cases[] = {
      {.Name = "126 characters", .GameLength = 81},
      {.Name = "127 characters", .GameLength = 82},
      // Short of MAX_PATH with the scratch folder: the path must still open.
      {.Name = "a folder of 150 characters", .GameLength = 150},
      // The converter gets its command line through Windows' UTF-16: it arrives as UTF-8.
      {.Name = "a letter outside the ANSI code page", .GameLength = 82, .Letter = "作"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Scene S;
    S.Converter("GP2JAM.EXE");
    std::string Game(c.GameLength, 'g');
    Game[3] = ' ';
    Game.replace(5, 1, c.Letter);
    S.Jams(Game);
    S.CarSet(MakeCarSetRecipe(45, 160));
    const Scene::Outcome R = S.Convert(0, "SET.GP2", Game);
    EXPECT_EQ(R.Result, 1) << R.Stderr;
    ASSERT_EQ(S.Calls(), 1);
    EXPECT_EQ(S.Args(0),
              (std::vector<std::string>{"", "-BWILLIAMS.BMP",
                                        "-J" + Game + "\\GAMEJAMS\\WILLIAMS.JAM", "-Y"}));
  }
}
} // namespace
