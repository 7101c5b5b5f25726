// palette_posix_test.cpp - velmora --palette read back by independent readers (Pillow for the
// swatch), and the names it never writes through
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "picture/palette.h"
#include "picture/palette_files.h"
#include "support/run.h"

namespace {
// Prints, for each file given, the 256 colours it holds as hex, then what its comments or
// labels say of the repeated colours.
const char *const ReadBack = R"(
import sys
from PIL import Image
cell = int(sys.argv[1])
def hexes(rgb):
    return ' '.join('%02X%02X%02X' % tuple(c) for c in rgb)
for path in sys.argv[2:]:
    data = open(path, 'rb').read()
    if path.endswith('.gpl'):
        lines = data.decode('ascii').split('\n')
        assert lines[0] == 'GIMP Palette' and lines[-1] == ''
        entries = [l.split()[:3] for l in lines[1:-1] if l and not l.startswith('#') and ':' not in l.split()[0]]
        notes = [l for l in lines if l.startswith('#') and 'more than one index' in l]
        print(len(entries), hexes([[int(v) for v in e] for e in entries]))
        print(notes[0] if notes else 'no note')
    elif path.endswith('.act'):
        print(len(data) // 3, hexes([data[i:i + 3] for i in range(0, len(data), 3)]))
    elif path.endswith('.pal'):
        lines = data.decode('ascii').split('\r\n')
        assert lines[:3] == ['JASC-PAL', '0100', '256'] and lines[-1] == '', lines[:3]
        print(len(lines) - 4, hexes([[int(v) for v in l.split()] for l in lines[3:-1]]))
    else:
        im = Image.open(path)
        assert im.format == 'PNG' and im.size == (16 * cell, 16 * cell), (im.format, im.size)
        rgb = im.convert('RGB')
        colours, ink = [], []
        for i in range(256):
            x, y = i % 16 * cell, i // 16 * cell
            colours.append(rgb.getpixel((x + cell - 2, y + cell - 2)))
            box = rgb.crop((x, y, x + cell, y + cell)).getdata()
            ink.append(sum(1 for p in box if p != colours[-1]))
        print(256, hexes(colours))
        print(' '.join(str(n) for n in ink))
)";

// Builds the line the Python reader prints for a full palette: the count, then each colour as six
// upper-case hex digits after a space, so 0x0A0B0C adds " 0A0B0C". One string comparison then
// checks the count, the order and the values together.
std::string PaletteHex() {
  std::string Hex = "256";
  for (uint32_t Colour : GamePalette) {
    // A space, six digits and the terminator fill the eight bytes exactly; a value above 0xFFFFFF
    // would be cut short by snprintf, not run past the end.
    char Text[8];
    std::snprintf(Text, sizeof Text, " %06X", static_cast<unsigned>(Colour));
    Hex += Text;
  }
  return Hex;
}

// Writes the palette once per format, has the Python script decode all four files in one run, and
// compares what it prints with GamePalette itself.
TEST(Palette, EveryFormatReadsBackAsTheGamePalette) {
  // The probe separates a machine without Pillow, which skips, from a reader that fails later,
  // which is a test failure.
  if (RunProgram("/usr/bin/python3", {"-c", "import PIL"}, ".").Status != 0)
    GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed (Debian: python3-pil): the "
                    "palette files were not read back by an independent reader";
  ScratchDir Dir;
  const std::vector<std::string> Names = {"gp2.gpl", "gp2.act", "gp2.pal", "gp2.png"};
  for (const std::string &Name : Names) {
    // Upper case chooses the format too.
    std::string Upper = Name;
    for (char &c : Upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const RunResult Made = RunProgram(VELMORA_BIN, {"--palette", Upper}, Dir.Path);
    ASSERT_EQ(Made.Status, 0) << Made.Stderr;
    // The reader picks its branch by lower-case extension, so GP2.GPL left as it is would be
    // opened as an image.
    std::filesystem::rename(Dir / Upper, Dir / Name);
  }
  // With -c, Python's sys.argv[0] is "-c", so the cell size arrives as argv[1] and the files start
  // at argv[2].
  std::vector<std::string> Args = {"-c", ReadBack, std::to_string(PaletteCell)};
  for (const std::string &Name : Names)
    Args.push_back(Dir / Name);
  const RunResult R = RunProgram("/usr/bin/python3", Args, ".");
  ASSERT_EQ(R.Status, 0) << R.Stderr;
  std::istringstream Out(R.Stdout);
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(Out, Line);)
    Lines.push_back(Line);
  // Two lines for .gpl (colours, note), one each for .act and .pal, and two for .png (colours,
  // ink), in the order of Names.
  ASSERT_EQ(Lines.size(), 6u) << R.Stdout;
  const std::string Hex = PaletteHex();
  EXPECT_EQ(Lines[0], Hex) << "gpl";
  EXPECT_EQ(Lines[1], "# Colours found at more than one index: 18 = 192; 31 = 255; 246 = 247 = "
                      "248 = 249 = 250 = 251 = 252 = 253 = 254.");
  EXPECT_EQ(Lines[2], Hex) << "act";
  EXPECT_EQ(Lines[3], Hex) << "pal";
  EXPECT_EQ(Lines[4], Hex) << "png";
  // Every cell carries its label; a repeated colour's cell has a second line and more ink.
  std::istringstream InkText(Lines[5]);
  // Ink counts the pixels in a cell that differ from the one sampled near its bottom right corner.
  // If the line holds fewer than 256 numbers, the rest stay 0 and fail the check below.
  std::vector<int> Ink(256);
  for (int &n : Ink)
    InkText >> n;
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(Ink[static_cast<size_t>(i)], 8);
  }
  // Each pair sets an index from the note above against a nearby one that is not in it. 250 and
  // 255 both use 245, because 246 to 254 all repeat.
  const std::pair<int, int> TwinAndOther[] = {
      {18, 17}, {192, 193}, {31, 30}, {255, 245}, {250, 245}};
  for (const auto &[Twin, Other] : TwinAndOther)
    EXPECT_GT(Ink[static_cast<size_t>(Twin)], Ink[static_cast<size_t>(Other)] + 20) << Twin;
}

TEST(Palette, NeverWritesThroughALinkOrIntoAPipe) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "target.png", {'o', 'l', 'd'});
  ASSERT_EQ(symlink("target.png", (Dir / "link.png").c_str()), 0);
  // Nothing exists at this link's target, so a write that followed it would create nowhere.png,
  // which the directory listing at the end would show.
  ASSERT_EQ(symlink("nowhere.png", (Dir / "dangling.png").c_str()), 0);
  // Opening a FIFO for writing normally blocks until a reader appears, so the refusal has to come
  // before the open.
  ASSERT_EQ(mkfifo((Dir / "pipe.gpl").c_str(), 0600), 0);
  // The words of every command's output check.
  const std::pair<const char *, const char *> Cases[] = {
      {"link.png", "a symbolic link"}, {"dangling.png", "a symbolic link"}, {"pipe.gpl", "a FIFO"}};
  for (const auto &[Name, Kind] : Cases) {
    SCOPED_TRACE(Name);
    // With --force given, the refusal must come from the kind of file, not from the name being
    // taken already.
    const RunResult R = RunProgram(VELMORA_BIN, {"--palette", Name, "--force"}, Dir.Path);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr, std::string(Name) + " - It is " + Kind +
                            ", and only a regular file is ever replaced; nothing was written.\n");
  }
  EXPECT_EQ(ReadWholeFile(Dir / "target.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // The listing also catches a leftover temporary file or a link's target newly created.
  EXPECT_EQ(ListDir(Dir.Path),
            (std::vector<std::string>{"dangling.png", "link.png", "pipe.gpl", "target.png"}));
}
} // namespace
