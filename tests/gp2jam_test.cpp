// gp2jam_test.cpp - gp2jam as velmora and players run it
#include <functional>
#include <gtest/gtest.h>

#include "converter/gp2jam.h"
#include "host/file.h"
#include "host/path.h"
#include "host/version.h"
#include "picture/import.h"
#include "picture/palette.h"
#include "support/car_files.h"
#include "support/picture_fixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Counts line ends, not lines: text without a final newline counts one fewer, so a message cut
// before its "\n" gives 0. The tests compare the count with 1 to prove that a message is exactly
// one finished line.
size_t Lines(const std::string &Text) {
  return static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n'));
}

// The JAM goes in by its full path and the BMP by a relative name. The mode is set to 0640
// beforehand so that a JAM replaced by a new file with default rights would show. The folder
// listing would show a temporary file left behind.
TEST(Gp2JamCli, WritesTheBmpIntoTheJamAsVelmoraCallsIt) {
  CarFiles Files;
  SetMode(Files.JamPath, 0640);
  const RunResult R = Files.Run({"-BWILLIAMS.BMP", "-J" + Files.JamPath, "-Y"});
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Stderr, "");
  EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Converted());
  EXPECT_EQ(ModeOf(Files.JamPath), HostMode(0640));
  EXPECT_EQ(ListDir(Files.Dir / "GAMEJAMS"), std::vector<std::string>{"WILLIAMS.JAM"});
  EXPECT_EQ(ReadWholeFile(Files.BmpPath), Files.Bmp);
}

TEST(Gp2JamCli, TakesEverySpellingOfTheOptions) {
  // The first and last cases carry no -Y: writing into an existing JAM needs none, while replacing
  // an existing BMP does, as the failure test below shows.
  const std::vector<std::vector<std::string>> Cases = {
      {"/bWILLIAMS.BMP", "/jGAMEJAMS/WILLIAMS.JAM"},
      {"-bWILLIAMS.BMP", "-Y", "-JGAMEJAMS/WILLIAMS.JAM"},
      {"-y", "/BWILLIAMS.BMP", "-jGAMEJAMS/WILLIAMS.JAM"},
      // DOS names ignore case.
      {"-Bwilliams.bmp", "-Jgamejams/Williams.jam"},
  };
  for (const std::vector<std::string> &Args : Cases) {
    SCOPED_TRACE(Args[0] + " " + Args[1]);
    // A fresh fixture for each spelling; with a shared one, the JAM converted by the first case
    // would let a later case pass without writing anything.
    CarFiles Files;
    const RunResult R = Files.Run(Args);
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Stderr, "");
    EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Converted());
  }
}

TEST(Gp2JamCli, WritesTheJamOutAsABmpOrAPng) {
  struct Case {
    std::vector<std::string> Args;
    // The last letter also picks the check below, G for a PNG and anything else for a BMP. "OWN
    // NAME" is a marker, not a file: no -B was given, so the name comes from the JAM and the file
    // lands in the working directory, not beside the JAM.
    std::string Written; // relative to the working directory
  };
  const Case Cases[] = {
      {{"-JGAMEJAMS/WILLIAMS.JAM"}, "OWN NAME"}, // WILLIAMS.BMP, not there before
      {{"/jGAMEJAMS/WILLIAMS.JAM", "-BGAMEJAMS/OUT.BMP"}, "GAMEJAMS/OUT.BMP"},
      // An existing BMP is replaced with -Y; -J first sets the direction.
      {{"-JGAMEJAMS/WILLIAMS.JAM", "-BWILLIAMS.BMP", "-Y"}, "WILLIAMS.BMP"},
      {{"-JGAMEJAMS/WILLIAMS.JAM", "-BOUT.png"}, "OUT.png"},
      {{"-JGAMEJAMS/WILLIAMS.JAM", "-BOUT.PnG"}, "OUT.PnG"},
      {{"-JGAMEJAMS/WILLIAMS.JAM", "-BOUT.png.bmp"}, "OUT.png.bmp"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Written);
    CarFiles Files;
    const int OwnName = C.Written == "OWN NAME";
    // The fixture already holds WILLIAMS.BMP, and this case has no -Y, so the run would be refused
    // with the file in place.
    if (OwnName) std::filesystem::remove(Files.BmpPath);
    const RunResult R = Files.Run(C.Args);
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Stderr, "");
    Bytes Expected;
    std::string Reason;
    ASSERT_EQ(ConvertJamIntoBmp(Files.Jam, Expected, Reason), 1) << Reason;
    const Bytes Written = ReadWholeFile(Files.Dir / (OwnName ? "WILLIAMS.BMP" : C.Written));
    // Upper-cased first, so OUT.PnG counts as a PNG. OUT.png.bmp ends in P and is compared byte
    // for byte as a BMP: only the last extension decides the format.
    if (HostUpperCase(C.Written.back()) == 'G') {
      // A PNG of the same colours: read back, the same indexes but for duplicated colours.
      ASSERT_GT(Written.size(), 8u);
      // A PNG starts with 0x89 and then "PNG", a BMP with "BM". Without this check a BMP written
      // under a .png name would pass, since ImportPicture reads both.
      EXPECT_EQ(Written[1], 'P');
      Bytes FromBmp, FromPng;
      PictureMapping Mapping;
      // This import must come first: it fills FromBmp, whose indexes the PNG import takes as its
      // last argument. Colour alone cannot tell apart two palette entries that hold the same
      // colour.
      ASSERT_EQ(ImportPicture(Expected.data(), Expected.size(), 164, FromBmp, Mapping, Reason), 1);
      ASSERT_EQ(ImportPicture(Written.data(), Written.size(), 164, FromPng, Mapping, Reason,
                              FromBmp.data()),
                1)
          << Reason;
      EXPECT_EQ(FromPng, FromBmp);
    } else {
      EXPECT_EQ(Written, Expected);
    }
    EXPECT_EQ(ReadWholeFile(Files.JamPath), Files.Jam);
  }
}

TEST(Gp2JamCli, WritingInAndReadingOutGivesThePictureBack) {
  CarFiles Files;
  ASSERT_EQ(Files.Run({"-BWILLIAMS.BMP", "-JGAMEJAMS/WILLIAMS.JAM"}).Status, 0);
  ASSERT_EQ(Files.Run({"-JGAMEJAMS/WILLIAMS.JAM", "-BBACK.BMP"}).Status, 0);
  const Bytes Back = ReadWholeFile(Files.Dir / "BACK.BMP");
  // 1078 is 14 bytes of file header, 40 of picture header and 256 colours of 4 bytes. The rows are
  // 256 bytes, a multiple of four, so they carry no padding and the pixels take 41984 bytes. The
  // size is asserted because the comparison below steps 1078 bytes into the file.
  ASSERT_EQ(Back.size(), 1078u + 256 * 164);
  // The same pixel rows, bottom first, as the BMP that went in.
  EXPECT_TRUE(std::equal(Back.begin() + 1078, Back.end(), Files.Bmp.begin() + 1078));
}

TEST(Gp2JamCli, MapsOtherPicturesToTheNearestColoursWithAReport) {
  // Each palette colour of the car's picture moved a little: in a PNG, a 24-bit BMP, and as the
  // colour table of an 8-bit BMP. All three come out as the nearest colours, found apart.
  Rgb Moved(256);
  // Only green, bits 8 to 15, moves: 16 becomes 21 and 249 becomes 254, but 250 goes down to 245.
  // Adding 5 to 251 or more would carry into the channel above and change a second colour.
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t Green = (GamePalette[i] >> 8) & 0xFF;
    Moved[i] = (GamePalette[i] & 0xFF00FF) | (Green >= 250 ? Green - 5 : Green + 5) << 8;
  }
  const CarFiles Car;
  Rgb Colours;
  Bytes Expected;
  PictureMapping Mapping;
  // Builds the expected indexes and the expected report in one pass, with the reference search
  // instead of the converter's own. A pixel counts as changed when its distance is above zero, and
  // as a duplicate when its expected index is 18 or 31.
  for (uint8_t P : Car.Pixels) {
    Colours.push_back(Moved[P]);
    Expected.push_back(ReferenceNearest(Moved[P]));
    const double Distance = ReferenceDistance(Moved[P], GamePalette[Expected.back()]);
    Mapping.ChangedPixels += Distance > 0;
    Mapping.LargestDistance = std::max(Mapping.LargestDistance, Distance);
    Mapping.DuplicatePixels += Expected.back() == 18 || Expected.back() == 31;
  }
  // At least one index has to change. Otherwise a converter that copied the indexes of
  // OWNTABLE.BMP and ignored its colour table would pass.
  ASSERT_NE(Expected, Car.Pixels);
  struct Case {
    const char *Name;
    Bytes Picture;
  };
  const Case Cases[] = {
      {"WILLIAMS.PNG", BuildPng(256, 164, Colours, 3)},
      {"WILLIAMS.BMP", BuildTruecolourBmp(256, 164, Colours, 24)},
      {"OWNTABLE.BMP", BuildBmpWithTable(256, 164, Car.Pixels, Moved)},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CarFiles Files;
    WriteWholeFile(Files.Dir / C.Name, C.Picture);
    const RunResult R = Files.Run({std::string("-B") + C.Name, "-JGAMEJAMS/WILLIAMS.JAM"});
    EXPECT_EQ(R.Status, 0);
    // The report goes to standard error although the run succeeds. Comparing the whole text also
    // checks the counts and the largest distance gathered above.
    EXPECT_EQ(R.Stderr, "gp2jam: " + std::string(C.Name) + ": " + DescribeMapping(Mapping) + "\n");
    Bytes Out, Back;
    // Only fills the parameter. The BMP made from the JAM is read back for its indexes, and its
    // mapping is not checked.
    PictureMapping None;
    std::string Reason;
    ASSERT_EQ(ConvertJamIntoBmp(ReadWholeFile(Files.JamPath), Out, Reason), 1) << Reason;
    ASSERT_EQ(ImportPicture(Out.data(), Out.size(), 164, Back, None, Reason), 1) << Reason;
    EXPECT_EQ(Back, Expected);
  }
}

// In this process: Wine starts no program from such a folder (see EndToEnd). The names are
// relative to it, so each is made full past MAX_PATH.
TEST(Gp2JamCli, DithersWithDAndSaysSo) {
  // The car's colours moved off the palette: within the JAM's textures the dithered picture
  // keeps to their colours, so the JAM takes it.
  CarFiles Files;
  Rgb Colours;
  // The exclusive or flips two low bits in each channel, so a channel moves by at most 6, or 3 for
  // green, and never carries into its neighbour: 0x10 becomes 0x16 and 0x06 becomes 0x00.
  for (uint8_t P : Files.Pixels)
    Colours.push_back(GamePalette[P] ^ 0x060306);
  WriteWholeFile(Files.Dir / "CAR.PNG", BuildPng(256, 164, Colours, 3));
  const Bytes Before = Files.Jam;
  Bytes Plain;
  // The empty entry must stay first: it stands for a run without the option and sets Plain, which
  // the two dithered runs are compared with.
  for (const char *Dither : {"", "-D", "/d"}) {
    SCOPED_TRACE(Dither);
    // Puts the unconverted JAM back, so that the option is the only difference between the runs.
    WriteWholeFile(Files.JamPath, Before);
    std::vector<std::string> Args = {"-BCAR.PNG", "-JGAMEJAMS/WILLIAMS.JAM"};
    if (*Dither) Args.push_back(Dither);
    const RunResult R = Files.Run(Args);
    EXPECT_EQ(R.Status, 0) << R.Stderr;
    EXPECT_EQ(R.Stderr.rfind(*Dither ? "gp2jam: CAR.PNG: dithered to the game palette by colour: "
                                     : "gp2jam: CAR.PNG: mapped to the game palette by colour: ",
                             0),
              0u)
        << R.Stderr;
    EXPECT_EQ(Lines(R.Stderr), 1u) << R.Stderr;
    if (!*Dither) {
      Plain = ReadWholeFile(Files.JamPath);
    } else {
      EXPECT_NE(ReadWholeFile(Files.JamPath), Plain);
    }
  }
}

TEST(Gp2JamCli, ItsFilesOpenFromAWorkingFolderDeeperThanMaxPath) {
  const CarFiles Files;
  // The two folder names and their separator take 241 characters. Another separator and the 21 of
  // GAMEJAMS/WILLIAMS.JAM make 263, past the 260 of MAX_PATH even before the scratch folder's own
  // path is counted.
  const std::string Deep =
      Files.Dir / NativePath(std::string(120, 'a') + "/" + std::string(120, 'b'));
  std::filesystem::create_directories(FsPath(HostJoinPath(Deep, "GAMEJAMS")));
  const std::string Jam = HostJoinPath(Deep, NativePath("GAMEJAMS/WILLIAMS.JAM"));
  const std::string Bmp = HostJoinPath(Deep, "WILLIAMS.BMP");
  WriteWholeFile(Jam, Files.Jam);
  WriteWholeFile(Bmp, Files.Bmp);
  // The working directory belongs to the whole process. Both results are therefore kept in
  // variables and checked only after it is set back, so no failed assertion can return early and
  // leave later tests in the deep folder.
  const std::filesystem::path Before = std::filesystem::current_path();
  std::filesystem::current_path(FsPath(Deep));
  const auto Run = [](std::vector<std::string> Args) {
    // The empty string takes the place of the program name. It goes in before the pointers are
    // collected, because inserting moves the strings. The count passed on leaves out the closing
    // null pointer.
    Args.insert(Args.begin(), "");
    std::vector<char *> Argv;
    for (std::string &Arg : Args)
      Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    return Gp2JamMain(static_cast<int>(Args.size()), Argv.data());
  };
  const std::string JamArg = "-J" + NativePath("GAMEJAMS/WILLIAMS.JAM");
  const int Into = Run({"-BWILLIAMS.BMP", JamArg, "-Y"});
  // The second run has neither -B nor -Y, so it writes WILLIAMS.BMP under the JAM's name and would
  // be refused if the file were still there.
  HostDelete(Bmp);
  const int Out = Run({JamArg});
  std::filesystem::current_path(Before);
  EXPECT_EQ(Into, 0);
  EXPECT_EQ(ReadWholeFile(Jam), Files.Converted());
  EXPECT_EQ(ListDir(HostJoinPath(Deep, "GAMEJAMS")), std::vector<std::string>{"WILLIAMS.JAM"});
  EXPECT_EQ(Out, 0);
  std::vector<uint8_t> Written;
  std::string Reason;
  ASSERT_EQ(ConvertJamIntoBmp(Files.Converted(), Written, Reason), 1) << Reason;
  EXPECT_EQ(ReadWholeFile(Bmp), Written);
}

TEST(Gp2JamCli, HelpAndNoArguments) {
  ScratchDir Dir;
  for (const std::string Option : {"-?", "-H", "/h", "/?", "--help"}) {
    SCOPED_TRACE(Option);
    const RunResult R = RunProgram(GP2JAM_BIN, {Option}, Dir.Path);
    EXPECT_EQ(R.Status, 0);
    EXPECT_NE(R.Stdout.find("gp2jam -B<file>.BMP -J<file>.JAM [-Y]"), std::string::npos);
    EXPECT_EQ(R.Stderr, "");
  }
  // The same usage text as for the help options, but here it is an error: status 1, and on
  // standard error instead of standard output.
  const RunResult R = RunProgram(GP2JAM_BIN, {}, Dir.Path);
  EXPECT_EQ(R.Status, 1);
  EXPECT_NE(R.Stderr.find("gp2jam -B<file>.BMP -J<file>.JAM [-Y]"), std::string::npos);
  EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{});
}

TEST(Gp2JamCli, VersionGoesToStandardOutput) {
  ScratchDir Dir;
  // The version wins over a conversion asked for beside it, as the help does.
  for (const std::vector<std::string> &Args :
       {std::vector<std::string>{"--version"}, {"-JGAMEJAMS/WILLIAMS.JAM", "--version"}}) {
    SCOPED_TRACE(Args.back());
    const RunResult R = RunProgram(GP2JAM_BIN, Args, Dir.Path);
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Stdout, "gp2jam " + std::string(VelmoraVersion) + "\n");
    EXPECT_EQ(R.Stderr, "");
  }
  EXPECT_EQ(ListDir(Dir.Path), std::vector<std::string>{});
}

TEST(Gp2JamCli, FailuresNameTheFileAndTheReasonAndWriteNothing) {
  struct Case {
    const char *Name;
    // Runs on a fresh fixture before the files are recorded, so the damage it does counts as the
    // state that gp2jam must leave alone.
    std::function<void(CarFiles &)> Prepare;
    std::vector<std::string> Args;
    std::vector<std::string> Expected; // all of them in the one line on standard error
  };
  const std::vector<std::string> Usual = {"-BWILLIAMS.BMP", "-JGAMEJAMS/WILLIAMS.JAM", "-Y"};
  const std::vector<std::string> ReadOut = {"-JGAMEJAMS/WILLIAMS.JAM"};
  // Without -Y the read-only BMP would be refused for existing, and the test for write permission
  // would not be reached.
  const std::vector<std::string> ReadOutYes = {"-JGAMEJAMS/WILLIAMS.JAM", "-Y"};
  using Preparation = std::function<void(CarFiles &)>;
  const auto Bmp = [](Bytes B) -> Preparation {
    // Captures the bytes by value, since the returned function runs long after Bmp has returned.
    return [B](CarFiles &F) { WriteWholeFile(F.BmpPath, B); };
  };
  const Preparation Nothing = [](CarFiles &) {};
  const Preparation Short = Bmp(BuildBmp(256, 100, Bytes(25600, 1)));
  const Preparation TwentyFourBits = [](CarFiles &F) {
    // Byte 28 is the low byte of the bits per pixel in a BMP header. At 24 bits the picture would
    // need 125952 bytes of pixels, three times the 41984 the file holds.
    F.Bmp[28] = 24;
    WriteWholeFile(F.BmpPath, F.Bmp);
  };
  const Preparation AllColours = [](CarFiles &F) {
    // The cast wraps at 256, so each row of 256 pixels runs through every index from 0 to 255.
    for (size_t i = 0; i < F.Pixels.size(); ++i)
      F.Pixels[i] = static_cast<uint8_t>(i);
    WriteWholeFile(F.BmpPath, BuildBmp(256, 164, F.Pixels));
  };
  const Preparation JamCut = [](CarFiles &F) {
    F.Jam.pop_back();
    WriteWholeFile(F.JamPath, F.Jam);
  };
  const Preparation JamZeros = [](CarFiles &F) { WriteWholeFile(F.JamPath, Bytes(10, 0)); };
  const Preparation JamReadOnly = [](CarFiles &F) { SetMode(F.JamPath, 0444); };
  const Preparation BmpReadOnly = [](CarFiles &F) { SetMode(F.BmpPath, 0444); };
  const Preparation NoBmp = [](CarFiles &F) { std::filesystem::remove(F.BmpPath); };
  const std::string TooMany = "WILLIAMS.BMP: too many colours in texture 1: 256, the limit is 2";
  const std::string NoSuchFile = ": cannot read: No such file or directory";
  const std::vector<std::string> NoFerrari = {"-BWILLIAMS.BMP", "-JGAMEJAMS/FERRARI.JAM"};
  const std::string ApartFromTheLetter = "the file name must follow -B straight after the letter";
  const Case Cases[] = {
      {"not a picture", Bmp(Bytes(2000, 'x')), Usual, {"WILLIAMS.BMP: not a BMP or PNG picture"}},
      {"24 bits, too short for them", TwentyFourBits, Usual, {"WILLIAMS.BMP: damaged BMP file"}},
      {"wrong size",
       Short,
       Usual,
       {"WILLIAMS.BMP: wrong size: the picture is 256 x 100, 256 x 164 expected"}},
      {"PNG of the wrong size",
       Bmp(BuildPng(256, 163, Rgb(256 * 163), 3)),
       Usual,
       {"WILLIAMS.BMP: wrong size: the picture is 256 x 163, 256 x 164 expected"}},
      {"too many colours", AllColours, Usual, {TooMany}},
      {"damaged JAM", JamCut, Usual, {"WILLIAMS.JAM: damaged or not a JAM file"}},
      {"damaged JAM read out", JamZeros, ReadOut, {"WILLIAMS.JAM: damaged or not a JAM file"}},
      {"read-only JAM", JamReadOnly, Usual, {"WILLIAMS.JAM: not writable"}},
      {"read-only BMP to replace", BmpReadOnly, ReadOutYes, {"WILLIAMS.BMP: not writable"}},
      {"BMP to replace without -Y", Nothing, ReadOut, {"WILLIAMS.BMP: exists (-Y replaces it)"}},
      {"a directory as the BMP",
       Nothing,
       {"-JGAMEJAMS/WILLIAMS.JAM", "-BGAMEJAMS", "-Y"},
       {"GAMEJAMS: cannot write: it is a directory; gp2jam writes only a regular file"}},
      {"no BMP", NoBmp, Usual, {"WILLIAMS.BMP" + NoSuchFile}},
      {"no JAM", Nothing, NoFerrari, {"FERRARI.JAM" + NoSuchFile}},
      {"unknown option", Nothing, {"-BWILLIAMS.BMP", "-X"}, {"unknown option \"-X\""}},
      {"name apart from its letter", Nothing, {"-B", "WILLIAMS.BMP"}, {ApartFromTheLetter}},
      {"no JAM named", Nothing, {"-BWILLIAMS.BMP", "-Y"}, {"no JAM file given"}},
      {"JAM named twice", Nothing, {"-JA.JAM", "-jB.JAM"}, {"-j given twice"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CarFiles Files;
    C.Prepare(Files);
    // Recorded after Prepare and before the run. The listing is needed beside the contents: it
    // shows a file that was created or removed, such as a BMP appearing in the case that has none.
    const Bytes JamBefore = ReadWholeFile(Files.JamPath);
    const Bytes BmpBefore = ReadWholeFile(Files.BmpPath);
    const std::vector<std::string> ListBefore = ListDir(Files.Dir.Path);
    const int ModeBefore = ModeOf(Files.JamPath);
    const RunResult R = Files.Run(C.Args);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Stderr.rfind("gp2jam: ", 0), 0u) << R.Stderr;
    EXPECT_EQ(Lines(R.Stderr), 1u) << R.Stderr;
    for (const std::string &Text : C.Expected)
      EXPECT_NE(R.Stderr.find(Text), std::string::npos) << R.Stderr;
    EXPECT_EQ(ReadWholeFile(Files.JamPath), JamBefore);
    EXPECT_EQ(ReadWholeFile(Files.BmpPath), BmpBefore);
    EXPECT_EQ(ListDir(Files.Dir.Path), ListBefore);
    EXPECT_EQ(ListDir(Files.Dir / "GAMEJAMS"), std::vector<std::string>{"WILLIAMS.JAM"});
    // A refused read-only JAM must also stay read-only; lifting the protection and then failing
    // would show here.
    EXPECT_EQ(ModeOf(Files.JamPath), ModeBefore);
  }
}

} // namespace
