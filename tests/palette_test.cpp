// palette_test.cpp - velmora --palette: the files it refuses to write, and the one it replaces
#include <gtest/gtest.h>

#include "support/run.h"

namespace {
// Runs each refused command in a fresh folder holding one file and one directory, then checks the
// exit status, the exact message and that neither entry changed.
TEST(Palette, RefusesAnUnknownFormatAnExistingFileAndAFolder) {
  struct Case {
    const char *Name;
    std::vector<std::string> Args;
    std::string Stderr;
  };
  const std::string Nothing = "; nothing was written.\n";
  // "gpl" has the right letters but no dot, so it counts as no extension. DIR.PAL has a valid one,
  // so its refusal rests on being a directory.
  const Case Cases[] = {
      {"no format by the name",
       {"GP2.BMP"},
       "GP2.BMP - Its name ends in none of .gpl (GIMP), .act (Photoshop), .pal (Paint Shop Pro) "
       "or .png (a swatch), which choose the format" +
           Nothing},
      {"only an extension's letters",
       {"gpl"},
       "gpl - Its name ends in none of .gpl (GIMP), .act (Photoshop), .pal (Paint Shop Pro) or "
       ".png (a swatch), which choose the format" +
           Nothing},
      {"an existing file", {"OLD.GPL"}, "OLD.GPL - Exists (--force replaces it)" + Nothing},
      {"a folder, even with --force",
       {"DIR.PAL", "--force"},
       "DIR.PAL - It is a directory, and only a regular file is ever replaced" + Nothing},
      {"no file named",
       {},
       "velmora --palette: argument(s) missing.\nUsage: velmora --palette <file> [--force]\n"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir Dir;
    WriteWholeFile(Dir / "OLD.GPL", {'o', 'l', 'd'});
    std::filesystem::create_directory(Dir / "DIR.PAL");
    // The case with no arguments leaves --palette alone on the command line and expects the usage
    // text.
    std::vector<std::string> Args = {"--palette"};
    Args.insert(Args.end(), c.Args.begin(), c.Args.end());
    const RunResult R = RunProgram(VELMORA_BIN, Args, Dir.Path);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr, c.Stderr);
    // An output file such as GP2.BMP, or a temporary one left behind, would add a name here.
    EXPECT_EQ(ListDir(Dir.Path), (std::vector<std::string>{"DIR.PAL", "OLD.GPL"}));
    EXPECT_EQ(ReadWholeFile(Dir / "OLD.GPL"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

// The counterpart of the OLD.GPL refusal above: with --force a regular file is replaced whole.
TEST(Palette, ForceReplacesAnExistingFile) {
  ScratchDir Dir;
  WriteWholeFile(Dir / "OLD.ACT", {'o', 'l', 'd'});
  const RunResult R = RunProgram(VELMORA_BIN, {"--palette", "OLD.ACT", "--force"}, Dir.Path);
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  EXPECT_EQ(R.Stderr, "OLD.ACT - The game palette written as a Photoshop colour table.\n");
  // 256 colours of 3 bytes make 768, so none of the old three bytes remain in front of or after
  // the table.
  EXPECT_EQ(ReadWholeFile(Dir / "OLD.ACT").size(), 768u);
  EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{"OLD.ACT"});
}
} // namespace
