// sheet_posix_test.cpp - the PNG of velmora --sheet read back by an independent reader (Pillow)
#include <gtest/gtest.h>
#include <sstream>

#include "commands/sheet.h"
#include "picture/greenfix.h"
#include "picture/palette.h"
#include "support/look.h"
#include "support/run.h"

namespace {
// Prints the PNG's format, size and mode, then writes each place's pixels as RGB bytes to a
// file and prints how many label pixels (in the ink colour) the band above each place holds.
const char *const ReadBack = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.format, im.size[0], im.size[1], im.mode)
scale, ink = int(sys.argv[3]), tuple(int(v) for v in sys.argv[4].split(','))
rgb = im.convert('RGB')
with open(sys.argv[2], 'wb') as out:
    for place in sys.argv[5:]:
        x, y, w, h = (int(v) * scale for v in place.split(','))
        out.write(rgb.crop((x, y, x + w, y + h)).tobytes())
        band = rgb.crop((x, y - 12 * scale, x + w, y))
        print(sum(1 for p in band.getdata() if p == ink), end=' ')
print()
)";

TEST(Sheet, EveryPictureAtItsPlaceInThePalettesColours) {
  if (RunProgram("/usr/bin/python3", {"-c", "import PIL"}, ".").Status != 0)
    GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed (Debian: python3-pil): the "
                    "sheet was not read back by an independent reader";
  struct Case {
    const char *Name;
    uint16_t Form;
    bool Tyres;
    int Scale;
    bool Fix;
  };
  const Case Cases[] = {
      {"version 160 with tyres", 160, true, 1, false},
      {"version 160 with tyres, greens fixed, scale 3", 160, true, 3, true},
      {"version 120 without tyres, scale 2", 120, false, 2, false},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    const CarSetRecipe Recipe = NamedRecipe(100 + c.Form, c.Form, c.Tyres);
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(Recipe));
    std::vector<std::string> Args = {"--sheet", "SET.GP2", "sheet.png", "--scale",
                                     std::to_string(c.Scale)};
    if (c.Fix) Args.push_back("--fix-greens");
    const RunResult Made = RunProgram(VELMORA_BIN, Args, Dir.Path);
    ASSERT_EQ(Made.Status, 0) << Made.Stderr;
    EXPECT_EQ(Made.Stderr, "");

    const SheetLayout Layout = LayOutSheet(c.Tyres);
    ASSERT_EQ(Layout.Places.size(), c.Tyres ? 19u : 15u);
    std::vector<std::string> ReadArgs = {
        "-c", ReadBack, Dir / "sheet.png", Dir / "pixels", std::to_string(c.Scale), "255,255,255"};
    std::vector<uint8_t> Expected;
    for (const SheetPlace &P : Layout.Places) {
      const int Rows = static_cast<int>(Recipe.Pixels[P.Index].size() / 256);
      ReadArgs.push_back(std::to_string(P.X) + "," + std::to_string(P.Y) + ",256," +
                         std::to_string(Rows));
      // Upright: the car set keeps the bottom row first.
      for (int y = 0; y < Rows * c.Scale; ++y)
        for (int x = 0; x < 256 * c.Scale; ++x) {
          uint8_t Index = Recipe.Pixels[P.Index][static_cast<size_t>(Rows - 1 - y / c.Scale) * 256 +
                                                 static_cast<size_t>(x / c.Scale)];
          if (c.Fix) FixGreenPalette(&Index, &Index);
          for (const int Shift : {16, 8, 0})
            Expected.push_back(static_cast<uint8_t>(GamePalette[Index] >> Shift));
        }
    }
    const RunResult R = RunProgram("/usr/bin/python3", ReadArgs, ".");
    ASSERT_EQ(R.Status, 0) << R.Stderr;
    const std::string Head = "PNG " + std::to_string(Layout.Width * c.Scale) + " " +
                             std::to_string(Layout.Height * c.Scale) + " P\n";
    ASSERT_EQ(R.Stdout.substr(0, Head.size()), Head);
    EXPECT_TRUE(ReadWholeFile(Dir / "pixels") == Expected);
    // Every picture has a label drawn above it.
    std::istringstream Ink(R.Stdout.substr(Head.size()));
    for (const SheetPlace &P : Layout.Places) {
      int Count = 0;
      Ink >> Count;
      EXPECT_GT(Count, 20) << "no label above picture " << P.Index;
    }
  }
}
} // namespace
