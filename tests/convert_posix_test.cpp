// convert_posix_test.cpp - ConvertBitmap on a POSIX host: symbolic links, the BMP in Pillow, a
// write that fails part-way, a long game directory
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>

#include "support/convert_scene.h"

namespace {
namespace fs = std::filesystem;
using Scene = ConvertScene;

TEST(ConvertBitmap, AGameDirectoryOf300CharactersReachesTheConverterWhole) {
  Scene S;
  S.Converter();
  // Three folders: no single name may be that long.
  const std::string Game =
      std::string(99, 'a') + "/" + std::string(99, 'b') + "/" + std::string(100, 'c');
  ASSERT_EQ(Game.size(), 300u);
  S.Jams(Game);
  S.CarSet(MakeCarSetRecipe(45, 160));
  const Scene::Outcome R = S.Convert(0, "SET.GP2", Game);
  EXPECT_EQ(R.Result, 1) << R.Stderr;
  ASSERT_EQ(S.Calls(), 1);
  EXPECT_EQ(S.Args(0), (std::vector<std::string>{"", "-BWILLIAMS.BMP",
                                                 "-J" + Game + "/GAMEJAMS/WILLIAMS.JAM", "-Y"}));
}

TEST(ConvertBitmap, ALinkNamedGP2JAMRunsTheConverterItNames) {
  Scene S;
  S.Jams();
  S.CarSet(MakeCarSetRecipe(44, 160));
  fs::create_symlink(TOOL_fake_gp2jam, S.Work / "GP2JAM");
  EXPECT_EQ(S.Convert(0).Result, 1);
  ASSERT_EQ(S.Calls(), 1);
  EXPECT_TRUE(fs::equivalent(fs::path(S.Text(0, "exe")), S.Work / "GP2JAM")) << S.Text(0, "exe");
}

TEST(ConvertBitmap, ALinkUnderTheBmpsOwnNameIsNotWrittenThrough) {
  Scene S;
  S.Converter();
  S.Jams();
  S.CarSet(MakeCarSetRecipe(47, 160));
  fs::create_symlink(S.Record / "elsewhere.bmp", S.Work / "WILLIAMS.BMP");
  EXPECT_EQ(S.Convert(0).Result, 1);
  EXPECT_EQ(S.Args(0)[1], "-BWILLIA~1.BMP");
  EXPECT_FALSE(fs::exists(S.Record / "elsewhere.bmp"));
  EXPECT_TRUE(fs::is_symlink(S.Work / "WILLIAMS.BMP"));
}

TEST(ConvertBitmap, TheCapturedBmpOpensInAnIndependentReader) {
  if (RunProgram("/usr/bin/python3", {"-c", "import PIL"}, ".").Status != 0)
    GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed (Debian: python3-pil): the "
                    "BMP was not checked with an independent reader";
  Scene S;
  S.Converter();
  S.Jams();
  const CarSetRecipe Recipe = MakeCarSetRecipe(49, 160);
  S.CarSet(Recipe);
  ASSERT_EQ(S.Convert(17).Result, 1);
  const char *Script = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
pal = im.getpalette()
print(im.format, im.size[0], im.size[1], im.mode)
print(*pal[0:3], *pal[3 * 20:3 * 20 + 3], *pal[3 * 250:3 * 250 + 3], *pal[3 * 255:3 * 255 + 3])
print(im.getpixel((0, im.size[1] - 1)), im.getpixel((255, im.size[1] - 1)), im.getpixel((0, 0)))
)";
  const RunResult R = RunProgram("/usr/bin/python3", {"-c", Script, S.Record / "0.bmp"}, ".");
  ASSERT_EQ(R.Status, 0) << R.Stderr;
  // The first stored row is the picture's bottom row.
  const std::vector<uint8_t> &P = Recipe.Pixels[17];
  std::ostringstream Expected;
  Expected << "BMP 256 240 P\n"
           << "151 171 127 167 167 167 163 0 163 255 255 255\n"
           << int{P[0]} << " " << int{P[255]} << " " << int{P[239 * 256]} << "\n";
  EXPECT_EQ(R.Stdout, Expected.str());
}

// Runs in a child: exports WILLIAMS under a file size limit and reports what came of it.
[[noreturn]] void ExportUnderSizeLimit(const Scene &S, rlim_t Limit) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit Small = {Limit, Limit};
  setrlimit(RLIMIT_FSIZE, &Small);
  StepRun Step;
  const int Result = ConvertBitmap(Step.Start("SET.GP2", "gp2"), 0);
  std::fprintf(stderr, "result %d, calls %d, left %d\n", Result, S.Calls(),
               static_cast<int>(S.Left().size()));
  std::_Exit(0);
}

TEST(ConvertBitmapDeathTest, AFailedWriteFailsTheBitmap) {
  // The limit makes a write fail part-way: in the head, in an early row, in the last row.
  for (rlim_t Limit : {rlim_t{600}, rlim_t{1078 + 3 * 256 + 100}, rlim_t{43062 - 1}}) {
    SCOPED_TRACE(Limit);
    Scene S;
    S.Converter();
    S.Jams();
    S.CarSet(MakeCarSetRecipe(48, 120));
    EXPECT_EXIT(ExportUnderSizeLimit(S, Limit), testing::ExitedWithCode(0),
                "^Error Writing WILLIAMS.BMP: File too large\n\nresult 0, calls 0, left 3\n$");
  }
}
} // namespace
