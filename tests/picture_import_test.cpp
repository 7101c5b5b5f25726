// picture_import_test.cpp - any BMP or PNG into the game palette
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "host/bytes.h"
#include "picture/import.h"
#include "picture/nearest.h"
#include "picture/palette.h"
#include "support/jam_fixture.h"
#include "support/picture_fixture.h"
#include "support/random.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Gathers what one ImportPicture call returns. Status is 1 when the picture was taken and 0 when
// it was refused. On refusal Pixels stays empty and Reason holds the message; on success Pixels
// holds one palette index per pixel, rows of 256 from the top.
struct Imported {
  int Status = 0;
  Bytes Pixels;
  PictureMapping Mapping;
  std::string Reason;
};

// Rows is the height the caller demands, not one read from the file: a picture of another height
// is refused. The width has no parameter because 256 is the width expected.
Imported Import(const Bytes &File, int Rows) {
  Imported I;
  I.Status = ImportPicture(File.data(), File.size(), Rows, I.Pixels, I.Mapping, I.Reason);
  return I;
}

// The first index of the palette with the colour of Index, found apart from the import.
uint8_t FirstWithColour(uint8_t Index) {
  // The loop needs no bound: it stops at Index itself at the latest, since that entry has its own
  // colour, so First can't wrap past 255.
  uint8_t First = 0;
  while (GamePalette[First] != GamePalette[Index])
    ++First;
  return First;
}

TEST(PictureImport, GamePaletteBmpKeepsEveryIndex) {
  // Every index, duplicated colours too, bottom-up and top-down, with spare bytes before the
  // pixels.
  const Bytes Pixels = RandomPicture(7, 1);
  // A negative height is how a BMP says that its top row is stored first. Both files must give the
  // same Pixels, so the import has to undo either row order and find the pixels through the offset
  // in the header, not directly after the colour table.
  for (const Bytes &File : {BuildBmp(256, 7, Pixels), BuildBmp(256, -7, Pixels, 37)}) {
    // Bytes 22 to 25 of a BMP hold its signed height, so a failure is labelled 7 or -7.
    SCOPED_TRACE(GetI32(&File[22]));
    const Imported I = Import(File, 7);
    ASSERT_EQ(I.Status, 1) << I.Reason;
    EXPECT_EQ(I.Pixels, Pixels);
    EXPECT_EQ(DescribeMapping(I.Mapping), "");
  }
}

TEST(PictureImport, PaletteColoursMapExactlyAndDuplicatesToTheLowestIndex) {
  const int Rows = 9;
  const Bytes Pixels = RandomPicture(Rows, 2);
  Bytes Expected;
  uint32_t OnDuplicates = 0;
  // Works out the expected result from the indexes alone. A truecolour file holds no indexes, so a
  // pixel on a later copy of a colour has to come back as the first copy.
  for (uint8_t P : Pixels) {
    Expected.push_back(FirstWithColour(P));
    // A pixel counts as a duplicate in two cases: its index is a later copy of a colour, or it is
    // itself the lowest copy. The first comparison can't see the second case, so the lowest
    // indexes of the repeated colours are listed by number. A change to GamePalette has to be
    // carried over to this list.
    OnDuplicates += FirstWithColour(P) != P || P == 18 || P == 31 || P == 246;
  }
  // Without this the test could pass on a picture where taking the lowest index makes no
  // difference.
  ASSERT_NE(Expected, Pixels); // the picture does use duplicated entries
  const Rgb Colours = ColoursOf(Pixels);
  struct Case {
    const char *Name;
    Bytes File;
  };
  const Case Cases[] = {
      {"RGB PNG", BuildPng(256, Rows, Colours, 3)},
      {"RGBA PNG", BuildPng(256, Rows, Colours, 4, 5)},
      {"24-bit BMP", BuildTruecolourBmp(256, Rows, Colours, 24)},
      {"24-bit BMP, top row first", BuildTruecolourBmp(256, -Rows, Colours, 24)},
      {"32-bit BMP", BuildTruecolourBmp(256, Rows, Colours, 32)},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const Imported I = Import(C.File, Rows);
    ASSERT_EQ(I.Status, 1) << I.Reason;
    EXPECT_EQ(I.Pixels, Expected);
    // Changes are counted by colour, not by index: a pixel that moves from one copy of a colour to
    // another is a duplicate pixel but not a changed one, and its distance is 0.
    EXPECT_EQ(I.Mapping.ChangedPixels, 0u);
    EXPECT_EQ(I.Mapping.LargestDistance, 0.0);
    EXPECT_EQ(I.Mapping.DuplicatePixels, OnDuplicates);
    EXPECT_EQ(DescribeMapping(I.Mapping),
              "mapped to the game palette by colour: 0 pixels changed colour, the largest "
              "distance 0.0, " +
                  std::to_string(OnDuplicates) +
                  " on a colour the palette holds at several indexes (the lowest index taken)");
  }
}

TEST(PictureImport, EveryColourGoesToTheNearestUnderRedmean) {
  // A lattice through the whole colour cube, and colours next to the palette's own (where the
  // nearest entry is hardest to tell), each against a search over all 256 entries.
  std::vector<uint32_t> Colours;
  // Steps of 5 from 0 to 255 give 52 values a channel, so 52 x 52 x 52 = 140608 colours, with both
  // ends of each channel included.
  for (uint32_t R = 0; R < 256; R += 5)
    for (uint32_t G = 0; G < 256; G += 5)
      for (uint32_t B = 0; B < 256; B += 5)
        Colours.push_back(R << 16 | G << 8 | B);
  FixtureRandom Random(3);
  for (uint32_t C : GamePalette)
    for (int k = 0; k < 40; ++k) {
      // The mask lets callers pass the colour shifted but not cut down to one channel. The clamp
      // keeps the result in a byte: 0xFE with +6 gives 260, which becomes 255 and does not carry
      // into the channel above.
      const auto Near = [&](uint32_t Channel) {
        const int V = static_cast<int>(Channel & 0xFF) + Random.Between(-6, 6);
        return static_cast<uint32_t>(V < 0 ? 0 : V > 255 ? 255 : V);
      };
      Colours.push_back(Near(C >> 16) << 16 | Near(C >> 8) << 8 | Near(C));
    }
  size_t Wrong = 0;
  // The && raises Wrong only on a mismatch, and raises it for each one, while just the first five
  // are printed. std::hex stays in force for the rest of the message, so the indexes are in
  // hexadecimal too: 31 appears as 1f.
  for (uint32_t C : Colours)
    if (NearestPaletteIndex(C) != ReferenceNearest(C) && ++Wrong <= 5)
      ADD_FAILURE() << std::hex << C << ": " << int{NearestPaletteIndex(C)} << ", expected "
                    << int{ReferenceNearest(C)};
  EXPECT_EQ(Wrong, 0u);
}

TEST(PictureImport, OffPaletteColoursAreMappedAndReported) {
  // A truecolour PNG of random colours: the pixels, the count of changed ones, the largest
  // distance and the duplicates all as the independent search gives them.
  const int Rows = 12;
  FixtureRandom Random(4);
  Rgb Colours(256 * Rows);
  for (uint32_t &C : Colours)
    C = Random.Next() & 0xFFFFFF;
  // One colour taken straight from the palette, so that the picture also has a pixel that must not
  // be counted as changed.
  Colours[5] = GamePalette[192];
  Bytes Expected;
  uint32_t Changed = 0, OnDuplicates = 0;
  double Largest = 0;
  for (uint32_t C : Colours) {
    const uint8_t Index = ReferenceNearest(C);
    Expected.push_back(Index);
    Changed += GamePalette[Index] != C;
    // Index is already the lowest one with its colour, so comparing it with the lowest copies is
    // enough here; no test for later copies is needed.
    OnDuplicates += Index == 18 || Index == 31 || Index == 246;
    Largest = std::max(Largest, ReferenceDistance(C, GamePalette[Index]));
  }
  const Imported I = Import(BuildPng(256, Rows, Colours, 3), Rows);
  ASSERT_EQ(I.Status, 1) << I.Reason;
  EXPECT_EQ(I.Pixels, Expected);
  EXPECT_EQ(I.Mapping.ChangedPixels, Changed);
  // The two distances come from separate floating-point calculations, so the comparison allows for
  // rounding in the last places.
  EXPECT_DOUBLE_EQ(I.Mapping.LargestDistance, Largest);
  EXPECT_EQ(I.Mapping.DuplicatePixels, OnDuplicates);
  // Makes sure the random colours did reach repeated entries; otherwise the comparison above would
  // be 0 against 0.
  EXPECT_NE(OnDuplicates, 0u);
}

TEST(PictureImport, ABmpWithAnotherPaletteIsMappedByColour) {
  // A paint program's own table: some entries the game's at the same index (kept), the game's
  // colour 9B9B9B at index 5 (not changed, but on a duplicated colour), the rest off palette.
  const int Rows = 4;
  const Bytes Pixels = RandomPicture(Rows, 6);
  FixtureRandom Random(7);
  Rgb Table(256);
  // Indexes divisible by 3 hold the game's own colour. Index 5 is not one of them (5 % 3 is 2), so
  // the entry set after the loop replaces a random colour and goes through the mapping by colour.
  for (size_t i = 0; i < 256; ++i)
    Table[i] = i % 3 == 0 ? GamePalette[i] : Random.Next() & 0xFFFFFF;
  Table[5] = 0x9B9B9B;
  Bytes Expected;
  uint32_t Changed = 0;
  for (uint8_t P : Pixels) {
    const uint32_t C = Table[P];
    // An entry that matches the game's at the same index keeps that index even if a lower one has
    // the same colour: 18 and 246 are divisible by 3 and stay as they are. The others go to the
    // nearest colour.
    Expected.push_back(P % 3 == 0 ? P : ReferenceNearest(C));
    Changed += GamePalette[Expected.back()] != C;
  }
  const Imported I = Import(BuildBmpWithTable(256, Rows, Pixels, Table), Rows);
  ASSERT_EQ(I.Status, 1) << I.Reason;
  EXPECT_EQ(I.Pixels, Expected);
  EXPECT_EQ(I.Mapping.ChangedPixels, Changed);
  // A lower bound, because random table entries may land on repeated colours as well; the pixels
  // of index 5 are the ones certain to.
  EXPECT_GE(I.Mapping.DuplicatePixels,
            static_cast<uint32_t>(std::count(Pixels.begin(), Pixels.end(), 5)));
  EXPECT_NE(I.Mapping.LargestDistance, 0.0);

  // A short table that holds every index used, each the game's colour: taken as it is.
  Bytes Low = Pixels;
  // Brings the indexes down to 0 to 15, the range of the 16-entry table below. An index of 16 or
  // more would have the file refused as beyond its colour table.
  for (uint8_t &P : Low)
    P %= 16;
  const Imported Short = Import(
      BuildBmpWithTable(256, Rows, Low, Rgb(GamePalette.begin(), GamePalette.begin() + 16)), Rows);
  ASSERT_EQ(Short.Status, 1) << Short.Reason;
  EXPECT_EQ(Short.Pixels, Low);
  EXPECT_EQ(DescribeMapping(Short.Mapping), "");
}

TEST(PictureImport, PixelsMappedByColourKeepTheIndexTheyReplaceWhenItHasTheColour) {
  // The picture saved again as truecolour, and as an 8-bit BMP with a table of its own (the
  // game's colours shuffled): over the indexes it came from, it comes back index for index,
  // duplicated colours too. Over other indexes the lowest index of a colour is taken.
  const int Rows = 5;
  const Bytes Pixels = RandomPicture(Rows, 10);
  std::vector<uint8_t> Order(256);
  // 7 has no factor in common with 256, so this is a permutation: 0 goes to 3, 36 to 255, 37 to 6,
  // and no two indexes share a slot. With an even factor some slots of Shuffled would stay
  // unfilled and others be written twice.
  for (size_t i = 0; i < 256; ++i)
    Order[i] = static_cast<uint8_t>((i * 7 + 3) % 256);
  Rgb Shuffled(256);
  Bytes Stored(Pixels.size());
  // The table and the pixels are moved by the same Order, so Shuffled[Stored[p]] is
  // GamePalette[Pixels[p]]: the file shows the same picture although its stored indexes differ.
  for (size_t i = 0; i < 256; ++i)
    Shuffled[Order[i]] = GamePalette[i];
  for (size_t p = 0; p < Pixels.size(); ++p)
    Stored[p] = Order[Pixels[p]];
  const Bytes Other = RandomPicture(Rows, 11);
  struct Case {
    const char *Name;
    Bytes File;
  };
  const Case Cases[] = {
      {"PNG", BuildPng(256, Rows, ColoursOf(Pixels), 3)},
      {"8-bit BMP with its own table", BuildBmpWithTable(256, Rows, Stored, Shuffled)},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Imported I;
    // The last argument is the picture being replaced, one index per pixel in the same layout as
    // the result. Where the colour read equals the colour of the index there, that index wins over
    // the lowest one.
    ASSERT_EQ(ImportPicture(C.File.data(), C.File.size(), Rows, I.Pixels, I.Mapping, I.Reason,
                            Pixels.data()),
              1)
        << I.Reason;
    EXPECT_EQ(I.Pixels, Pixels);
    EXPECT_EQ(DescribeMapping(I.Mapping), "");

    ASSERT_EQ(ImportPicture(C.File.data(), C.File.size(), Rows, I.Pixels, I.Mapping, I.Reason,
                            Other.data()),
              1);
    // The rule is applied pixel by pixel: where the unrelated picture happens to have the same
    // colour its index is kept, even a higher copy, and elsewhere the lowest index is expected.
    for (size_t p = 0; p < Pixels.size(); ++p)
      ASSERT_EQ(I.Pixels[p], GamePalette[Other[p]] == GamePalette[Pixels[p]]
                                 ? Other[p]
                                 : FirstWithColour(Pixels[p]))
          << p;
  }
}

TEST(PictureImport, PngDataThatFillsThePixelsExactlyIsTaken) {
  // Row by row, and in the seven passes of an interlaced picture, whose rows are more.
  const int Rows = 11;
  const Bytes Pixels = RandomPicture(Rows, 9);
  const Rgb Colours = ColoursOf(Pixels);
  Bytes Samples;
  for (int Row = 0; Row < Rows; ++Row) {
    // Each PNG row begins with a filter byte, and 0 means the samples are stored unfiltered. A row
    // is thus 1 + 256 x 3 = 769 bytes, and the 11 rows make 8459.
    Samples.push_back(0);
    for (int Col = 0; Col < 256; ++Col) {
      const uint32_t C = Colours[static_cast<size_t>(Row * 256 + Col)];
      Samples.insert(Samples.end(), {static_cast<uint8_t>(C >> 16), static_cast<uint8_t>(C >> 8),
                                     static_cast<uint8_t>(C)});
    }
  }
  // The 8 and 2 are the PNG bit depth and the truecolour type, three bytes a pixel. The interlaced
  // file needs more data for the same pixels: its passes have 2, 2, 1, 3, 3, 6 and 5 rows, 22
  // filter bytes instead of 11, so 8470 bytes. A size limit worked out from the plain layout would
  // refuse it.
  for (const Bytes &File : {BuildPngOfStream(256, Rows, 8, 2, 0, ZlibOf(Samples)),
                            BuildInterlacedPng(256, Rows, Colours)}) {
    // Byte 28 of a PNG is the interlace field: 8 bytes of signature, 8 of chunk length and type,
    // then 12 of header fields come before it.
    SCOPED_TRACE(File[28] ? "interlaced" : "row by row");
    const Imported I = Import(File, Rows);
    ASSERT_EQ(I.Status, 1) << I.Reason;
    Bytes Expected;
    for (uint8_t P : Pixels)
      Expected.push_back(FirstWithColour(P));
    EXPECT_EQ(I.Pixels, Expected);
  }
  // The bomb's own form, when it holds just what the pixels need: all black.
  const Imported I = Import(BuildPngOfStream(256, Rows, 8, 2, 0, ZeroBombStream(Rows * 769)), Rows);
  ASSERT_EQ(I.Status, 1) << I.Reason;
  // Zero bytes serve both as filter bytes and as black samples, so each of the 256 x 11 pixels
  // gets the index nearest to black.
  EXPECT_EQ(I.Pixels, Bytes(256 * Rows, NearestPaletteIndex(0)));
}

TEST(PictureImport, RefusesWhatItCannotTakeWithTheReason) {
  // Make builds the file when its case is run, and Expected is a part of the reason, not the whole
  // text.
  struct Case {
    const char *Name;
    std::function<Bytes()> Make;
    const char *Expected;
  };
  const Bytes Pixels = RandomPicture(3, 8);
  const Rgb Colours = ColoursOf(Pixels);
  // Makes a damaged copy of a good file. File and Change are captured by value, so the file passed
  // in is not altered and can serve several cases.
  auto Changed = [](Bytes File, std::function<void(Bytes &)> Change) {
    // mutable is needed because Change edits the captured copy. That copy stays edited, so a
    // second call would apply the damage twice; the loop below calls Make once per case.
    return [=]() mutable {
      Change(File);
      return File;
    };
  };
  // 14 + 40 bytes of headers, 256 x 4 of colour table and 256 x 3 of pixels: 1846 bytes, the
  // number in the message for the file cut by one byte. With 24 bits and no table it is 54 + 2304
  // = 2358.
  const Bytes Bmp8 = BuildBmp(256, 3, Pixels);
  const Bytes Png = BuildPng(256, 3, Colours, 3);
  // The BMP cases patch header fields by offset: 10 is where the pixels start (54 is where the
  // colour table starts), 26 the planes, 30 the compression, 46 the number of colours. In the PNG,
  // 33 is the first chunk after the 8-byte signature and 25-byte header chunk, and four bytes of
  // 0x7F read as 2139062143. The inflate limit is 3 x 769 = 2307 bytes. The longest BMP has 2358 +
  // 1048576 = 1050934 bytes, 54 over the limit of 1050880.
  const Case Cases[] = {
      {"empty file", [] { return Bytes(); }, "not a BMP or PNG picture"},
      {"a GIF", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 1}; },
       "not a BMP or PNG picture"},
      {"BMP cut inside its head", Changed(Bmp8, [](Bytes &B) { B.resize(30); }),
       "damaged BMP file (30 bytes, too short for its headers)"},
      {"PNG 255 wide", [&] { return BuildPng(255, 3, Rgb(255 * 3), 3); },
       "wrong size: the picture is 255 x 3, 256 x 3 expected"},
      {"PNG 4 high", [&] { return BuildPng(256, 4, Rgb(256 * 4), 3); },
       "wrong size: the picture is 256 x 4, 256 x 3 expected"},
      {"8-bit BMP 2 high", [] { return BuildBmp(256, 2, Bytes(512)); },
       "wrong size: the picture is 256 x 2, 256 x 3 expected"},
      {"8-bit BMP top-down 4 high", [] { return BuildBmp(256, -4, Bytes(1024)); },
       "wrong size: the picture is 256 x 4, 256 x 3 expected"},
      {"24-bit BMP 257 wide", [&] { return BuildTruecolourBmp(257, 3, Rgb(257 * 3), 24); },
       "wrong size: the picture is 257 x 3, 256 x 3 expected"},
      {"8-bit BMP cut by one byte", Changed(Bmp8, [](Bytes &B) { B.pop_back(); }),
       "need 1846 bytes, the file has 1845"},
      {"24-bit BMP cut by one byte",
       Changed(BuildTruecolourBmp(256, 3, Colours, 24), [](Bytes &B) { B.pop_back(); }),
       "damaged BMP file (its pixels need 2358 bytes, the file has 2357)"},
      {"8-bit BMP, pixels inside the colour table",
       Changed(Bmp8, [](Bytes &B) { PutU32(&B[10], 54); }), "damaged BMP file"},
      {"8-bit BMP, pixel offset past the end",
       Changed(Bmp8, [](Bytes &B) { PutU32(&B[10], 0xFFFFFFF0u); }), "damaged BMP file"},
      {"8-bit BMP, two planes", Changed(Bmp8, [](Bytes &B) { PutU16(&B[26], 2); }), "2 planes"},
      {"8-bit BMP, 300 colours", Changed(Bmp8, [](Bytes &B) { PutU32(&B[46], 300); }),
       "a colour table of 300 colours, 256 at most"},
      {"8-bit BMP, a pixel beyond its table",
       [&] { return BuildBmpWithTable(256, 3, Pixels, Rgb(16)); }, "beyond its colour table of 16"},
      {"run-length coded BMP", Changed(Bmp8, [](Bytes &B) { PutU32(&B[30], 1); }),
       "damaged or unsupported picture"},
      {"PNG cut short", Changed(Png, [](Bytes &B) { B.resize(B.size() / 2); }),
       "damaged PNG file (a chunk of"},
      {"PNG whose chunk says it runs to 2 GB",
       Changed(Png, [](Bytes &B) { std::fill(B.begin() + 33, B.begin() + 37, 0x7F); }),
       "damaged PNG file (a chunk of 2139062143 bytes at 33 runs past the end of the file)"},
      {"PNG whose data inflates to one byte more than its pixels",
       [] { return BuildPngOfStream(256, 3, 8, 2, 0, ZlibOf(Bytes(3 * 769 + 1))); },
       "damaged PNG file (its image data is not a deflate stream of at most the 2307 bytes its "
       "pixels need)"},
      {"PNG inflating to 64 MB",
       [] { return BuildPngOfStream(256, 3, 8, 2, 0, ZeroBombStream(64u << 20)); },
       "damaged PNG file (its image data is not a deflate stream of at most the 2307 bytes"},
      {"BMP longer than its header allows",
       Changed(BuildTruecolourBmp(256, 3, Colours, 24),
               [](Bytes &B) { B.resize(B.size() + (1 << 20)); }),
       "too large: 1050934 bytes, more than a picture of 256 x 3 can take (1050880)"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const Imported I = Import(C.Make(), 3);
    EXPECT_EQ(I.Status, 0);
    // A refusal must not hand back part of a picture, even when the fault shows up only while the
    // pixels are being read.
    EXPECT_TRUE(I.Pixels.empty());
    EXPECT_NE(I.Reason.find(C.Expected), std::string::npos) << I.Reason;
  }
}
} // namespace

namespace {
// The mean colour of each 8 x 8 block, per channel, of colours or of palette indexes.
std::vector<std::array<double, 3>> BlockMeans(const std::function<uint32_t(size_t)> &ColourAt,
                                              int Rows) {
  // Averages over blocks stand for what the eye blends from a distance, which is what dithering
  // should preserve. Rows has to be a multiple of 8: the inner loops run over whole blocks and
  // would otherwise ask ColourAt for rows past the end. With 64 rows there are 32 x 8 = 256
  // blocks.
  std::vector<std::array<double, 3>> Means;
  for (int BY = 0; BY < Rows; BY += 8)
    for (int BX = 0; BX < 256; BX += 8) {
      std::array<double, 3> Sum{};
      for (int Y = BY; Y < BY + 8; ++Y)
        for (int X = BX; X < BX + 8; ++X) {
          const uint32_t C = ColourAt(static_cast<size_t>(Y) * 256 + static_cast<size_t>(X));
          Sum[0] += (C >> 16) & 0xFF;
          Sum[1] += (C >> 8) & 0xFF;
          Sum[2] += C & 0xFF;
        }
      for (double &S : Sum)
        S /= 64;
      Means.push_back(Sum);
    }
  return Means;
}

// How far, summed over the blocks, the picture's block means lie from the source's.
double BlockError(const Rgb &Source, const Bytes &Pixels, int Rows) {
  const auto Want = BlockMeans([&](size_t i) { return Source[i]; }, Rows);
  const auto Got = BlockMeans([&](size_t i) { return GamePalette[Pixels[i]]; }, Rows);
  double Total = 0;
  // The plain straight-line distance between two mean colours, not the weighted one the import
  // uses to choose an index. Summing lengths keeps errors in opposite directions from cancelling
  // out.
  for (size_t b = 0; b < Want.size(); ++b)
    Total += std::hypot(Want[b][0] - Got[b][0], Want[b][1] - Got[b][1], Want[b][2] - Got[b][2]);
  return Total;
}

// Calls the form of ImportPicture that takes ImportOptions, for the dithering tests; Import leaves
// the options out and so gives the plain mapping they compare with.
Imported ImportWith(const Bytes &File, int Rows, const ImportOptions &Options) {
  Imported I;
  I.Status = ImportPicture(File.data(), File.size(), Rows, I.Pixels, I.Mapping, I.Reason, Options);
  return I;
}

TEST(PictureImportDither, AGradientsBlocksComeCloserToTheirColour) {
  // From one of the palette's reds across to one of its blues, towards one of its greys down:
  // every colour a mix of palette colours, which a plain mapping gives as flat bands.
  const int Rows = 64;
  Rgb Source(256 * Rows);
  const uint32_t Corners[3] = {GamePalette[43], GamePalette[156], GamePalette[5]};
  for (int Y = 0; Y < Rows; ++Y)
    for (int X = 0; X < 256; ++X) {
      // The divisors are the last column and the last row, so both weights reach exactly 1 at the
      // edges. 63 is Rows - 1 and has to change with Rows.
      const double Across = X / 255.0, Down = Y / 63.0;
      uint32_t C = 0;
      for (int Shift = 16; Shift >= 0; Shift -= 8) {
        const auto Channel = [&](int k) { return static_cast<double>(Corners[k] >> Shift & 0xFF); };
        // Mixes along the top row first, then towards the third corner: column 0 of the top row is
        // Corners[0], column 255 is Corners[1], and the whole bottom row is Corners[2]. The
        // weights add up to 1, so a rounded channel stays within 0 to 255 and can't spill into its
        // neighbour.
        const double Top = Channel(0) * (1 - Across) + Channel(1) * Across;
        C |= static_cast<uint32_t>(std::lround(Top * (1 - Down) + Channel(2) * Down)) << Shift;
      }
      Source[static_cast<size_t>(Y * 256 + X)] = C;
    }
  ImportOptions Dither;
  Dither.Dither = 1;
  for (const Bytes &File :
       {BuildPng(256, Rows, Source, 3), BuildTruecolourBmp(256, Rows, Source, 24)}) {
    SCOPED_TRACE(File[0] == 'B' ? "BMP" : "PNG");
    const Imported Plain = Import(File, Rows);
    const Imported Dithered = ImportWith(File, Rows, Dither);
    ASSERT_EQ(Plain.Status, 1) << Plain.Reason;
    ASSERT_EQ(Dithered.Status, 1) << Dithered.Reason;
    const double PlainError = BlockError(Source, Plain.Pixels, Rows);
    const double DitheredError = BlockError(Source, Dithered.Pixels, Rows);
    // Asks for less than half the plain error, not just a smaller one, so that a dither with
    // hardly any effect fails.
    EXPECT_LT(DitheredError, PlainError / 2) << PlainError;
    EXPECT_EQ(Plain.Mapping.Dithered, 0);
    EXPECT_EQ(Dithered.Mapping.Dithered, 1);
    // rfind with position 0 can match only at the start, so a result of 0 means that the
    // description begins with this text.
    EXPECT_EQ(
        DescribeMapping(Dithered.Mapping).rfind("dithered to the game palette by colour: ", 0), 0u);
  }
}

TEST(PictureImportDither, KeepsWithinTheColoursOfEachLimitAndLeavesPaletteIndexesAlone) {
  // An 8-bit BMP whose table holds the game palette but for its first 64 entries, which are
  // other colours: the pixels of the rest keep their index, the others are dithered, inside
  // the limited rectangles only to colours the plain mapping gives there.
  const int Rows = 32;
  FixtureRandom Random(11);
  Rgb Table(256);
  for (size_t i = 0; i < 256; ++i)
    Table[i] = i < 64 ? Random.Next() & 0xFFFFFF : GamePalette[i];
  Bytes Pixels(256 * Rows);
  // The left half of each row uses indexes 0 to 63, whose colours are foreign, and the right half
  // 64 to 255, which must be kept. For i = 300, column 44 of row 1, the index is (1 + 100) % 64 =
  // 37.
  for (size_t i = 0; i < Pixels.size(); ++i)
    Pixels[i] =
        static_cast<uint8_t>(i % 256 < 128 ? (i / 256 + i / 3) % 64 : 64 + Random.Next() % 192);
  const Bytes File = BuildBmpWithTable(256, Rows, Pixels, Table);
  ImportOptions Options;
  Options.Dither = 1;
  // Each limit is X, Y, width, height. All three end before column 128, so they cover pixels that
  // are mapped by colour. The first two overlap in columns 30 to 39 of rows 8 to 15, where a pixel
  // has to satisfy both limits.
  Options.Limits = {{0, 0, 40, 16}, {30, 8, 40, 20}, {100, 4, 20, 20}};
  const Imported Plain = Import(File, Rows);
  const Imported Dithered = ImportWith(File, Rows, Options);
  ASSERT_EQ(Plain.Status, 1) << Plain.Reason;
  ASSERT_EQ(Dithered.Status, 1) << Dithered.Reason;
  EXPECT_NE(Dithered.Pixels, Plain.Pixels);
  for (size_t i = 0; i < Pixels.size(); ++i)
    if (Pixels[i] >= 64) {
      ASSERT_EQ(Dithered.Pixels[i], Pixels[i]) << i;
    }
  for (const ColourLimit &L : Options.Limits) {
    SCOPED_TRACE(L.X);
    // Marks the indexes the plain mapping uses in this rectangle. The whole rectangle is gathered
    // before the check starts, because a dithered pixel may take a colour that the plain result
    // has elsewhere in it.
    std::array<bool, 256> Had{};
    int Changed = 0;
    for (int Y = L.Y; Y < L.Y + L.Height; ++Y)
      for (int X = L.X; X < L.X + L.Width; ++X)
        Had[Plain.Pixels[static_cast<size_t>(Y * 256 + X)]] = true;
    for (int Y = L.Y; Y < L.Y + L.Height; ++Y)
      for (int X = L.X; X < L.X + L.Width; ++X) {
        const size_t At = static_cast<size_t>(Y * 256 + X);
        EXPECT_TRUE(Had[Dithered.Pixels[At]]) << X << ", " << Y;
        Changed += Dithered.Pixels[At] != Plain.Pixels[At];
      }
    // Shows that dithering does take place inside the limit; copying the plain result there would
    // pass the colour check alone.
    EXPECT_GT(Changed, 0);
  }
}
} // namespace
