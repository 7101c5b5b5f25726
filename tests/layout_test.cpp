// layout_test.cpp - where each section of a car set lies
#include <gtest/gtest.h>

#include "carset/carset.h"
#include "carset/layout.h"
#include "host/file.h"
#include "support/carset_fixture.h"
#include "support/run.h"

namespace {
// Pins down where car sets of forms 120 and 160 keep their bitmaps, data sections and settings.
// Form 120 is held to fixed positions, with the data sections further back when there are tyres;
// form 160 takes its positions from directory offsets, which Dir160 fills in by hand. Later tests
// read the directory from built files with CarSetDirectoryOf and compare the Locate functions with
// the placement the builder reports.
CarSetDirectory Dir160(int32_t Cars, int32_t Helmet, int32_t Tyres, int32_t Data,
                       int32_t Settings) {
  CarSetDirectory D;
  D.Form = 160;
  D.HasTyres = D.HasGameSettings = 1;
  D.CarBitmapsOffset = Cars;
  D.HelmetBitmapOffset = Helmet;
  D.TyreBitmapsOffset = Tyres;
  D.DataAreaOffset = Data;
  D.GameSettingsOffset = Settings;
  D.CoveredLength = 2'000'000;
  return D;
}

TEST(Layout, Version120FirstPixels) {
  // Between the end of one bitmap's pixels and the start of the next lie 1064 bytes throughout:
  // 1324 + 41984 + 1064 = 44372.
  const int64_t Expected[19] = {1324,   44372,  87420,  130468, 173516, 216564, 259612,
                                302660, 345708, 388756, 431804, 474852, 517900, 560948,
                                603996, 651140, 711084, 735700, 798204};
  const int64_t Sizes[19] = {41984, 41984, 41984, 41984, 41984, 41984, 41984, 41984, 41984, 41984,
                             41984, 41984, 41984, 41984, 46080, 58880, 23552, 61440, 36864};
  CarSetDirectory D;
  D.Form = 120;
  for (int i = 0; i < 19; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(LocateBitmap(D, i).First, Expected[i]);
    EXPECT_EQ(LocateBitmap(D, i).Length, Sizes[i]);
  }
}

TEST(Layout, Version160FirstPixels) {
  const CarSetDirectory D = Dir160(1000, 700000, 900000, 300, 200);
  EXPECT_EQ(LocateBitmap(D, 0).First, 1021);
  // In this form the car bitmaps lie back to back after 21 bytes, so bitmap 5 starts 5 * 41984 =
  // 209920 bytes past the first.
  EXPECT_EQ(LocateBitmap(D, 5).First, 1000 + 21 + 209920);
  EXPECT_EQ(LocateBitmap(D, 13).First, 1000 + 21 + 13 * 41984);
  EXPECT_EQ(LocateBitmap(D, 14).First, 700001);
  const int64_t Tyres[4] = {0, 58880, 82432, 143872};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(LocateBitmap(D, 15 + k).First, 900000 + Tyres[k]);
  }
}

TEST(Layout, DataAreaAndSettings) {
  CarSetDirectory D;
  D.Form = 120;
  EXPECT_EQ(LocateDataSections(D).First, 650076);
  EXPECT_EQ(LocateDriverZero(D).First, 4);
  EXPECT_EQ(LocateGameSettings(D).Length, 0);
  // A flag other than 1 still counts as present. The data sections then follow the last tyre
  // bitmap, 798204 + 36864 = 835068, instead of the helmet, 603996 + 46080 = 650076.
  D.HasTyres = 7;
  EXPECT_EQ(LocateDataSections(D).First, 835068);
  EXPECT_EQ(LocateDataSections(D).Length, 2380);

  CarSetDirectory E = Dir160(1000, 700000, 900000, 300, 200);
  EXPECT_EQ(LocateDriverZero(E).First, 300);
  // Driver zero takes the first byte of the data area here, so the sections start one byte later.
  EXPECT_EQ(LocateDataSections(E).First, 301);
  EXPECT_EQ(LocateGameSettings(E).First, 200);
  EXPECT_EQ(LocateGameSettings(E).Length, 66);
  E.HasGameSettings = 0;
  EXPECT_EQ(LocateGameSettings(E).Length, 0);
}

TEST(Layout, SpanInsideTheCoveredData) {
  CarSetDirectory D;
  D.CoveredLength = 1000;
  // A span is inside when it starts at 0 or later and First + Length is at most 1000: 999 + 1
  // fits, 999 + 2 does not, and an empty span may sit at the very end.
  struct Case {
    const char *Name;
    int64_t First, Length;
    int Inside;
  } Cases[] = {
      {.Name = "all of it", .First = 0, .Length = 1000, .Inside = 1},
      {.Name = "its last byte", .First = 999, .Length = 1, .Inside = 1},
      {.Name = "nothing, at its end", .First = 1000, .Length = 0, .Inside = 1},
      {.Name = "one byte past its end", .First = 999, .Length = 2, .Inside = 0},
      {.Name = "the byte after it", .First = 1000, .Length = 1, .Inside = 0},
      {.Name = "one byte before it", .First = -1, .Length = 10, .Inside = 0},
      {.Name = "far before it", .First = INT32_MIN, .Length = 66, .Inside = 0},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SpanInside(D, {c.First, c.Length}), c.Inside);
  }
}

// The directory as read from built files, with the sections in several orders.
TEST(Layout, DirectoryOfBuiltCarSets) {
  ScratchDir Scratch;
  // Different orders make sure that positions come from the directory's offsets and not from an
  // assumed sequence.
  const std::array<FixtureSection, 5> Orders[] = {
      {FixCars, FixHelmet, FixTyres, FixData, FixSettings},
      {FixData, FixSettings, FixTyres, FixHelmet, FixCars},
      {FixSettings, FixCars, FixData, FixHelmet, FixTyres}};
  for (const auto &Order : Orders) {
    for (bool Tyres : {false, true}) {
      SCOPED_TRACE(std::to_string(Order[0]) + (Tyres ? " tyres" : ""));
      CarSetRecipe Recipe = MakeCarSetRecipe(11, 160, Tyres, true);
      Recipe.Order = Order;
      Recipe.Gap = 17;
      CarSetPlacement P;
      const std::vector<uint8_t> Bytes = BuildCarSet(Recipe, &P);
      CarSetDirectory D;
      ASSERT_EQ(CarSetDirectoryOf(Bytes, 160, &D), 1);
      // The last four bytes of the file are not part of the covered data.
      EXPECT_EQ(D.CoveredLength, static_cast<int64_t>(Bytes.size()) - 4);
      EXPECT_EQ(D.HasTyres != 0, Tyres);
      EXPECT_NE(D.HasGameSettings, 0);
      EXPECT_EQ(LocateDataSections(D).First, P.DataSections);
      EXPECT_EQ(LocateGameSettings(D).First, P.Settings);
      for (int i = 0; i < (Tyres ? 19 : 15); ++i) {
        EXPECT_EQ(LocateBitmap(D, i).First, P.FirstPixel[i]) << "bitmap " << i;
        EXPECT_EQ(SpanInside(D, LocateBitmap(D, i)), 1) << "bitmap " << i;
      }
    }
  }
  for (bool Tyres : {false, true}) {
    CarSetPlacement P;
    CarSetDirectory D;
    ASSERT_EQ(CarSetDirectoryOf(BuildCarSet(MakeCarSetRecipe(12, 120, Tyres), &P), 120, &D), 1);
    EXPECT_EQ(D.HasTyres != 0, Tyres);
    EXPECT_EQ(LocateDataSections(D).First, P.DataSections);
    EXPECT_EQ(SpanInside(D, LocateDataSections(D)), 1);
  }
}

TEST(Layout, DirectoryCutShortIsNotRead) {
  ScratchDir Scratch;
  for (uint16_t Form : {120, 160}) {
    // With the four closing bytes added, the shortest file whose directory can be read is 10 bytes
    // long for form 120 and 98 for form 160.
    const size_t Head = Form == 120 ? 6 : 94;
    for (size_t Length : {size_t{0}, size_t{3}, Head + 3, Head + 4}) {
      SCOPED_TRACE(std::to_string(Form) + " length " + std::to_string(Length));
      std::vector<uint8_t> Bytes = BuildCarSet(MakeCarSetRecipe(3, Form));
      Bytes.resize(Length);
      CarSetDirectory D;
      // The file of Head + 4 bytes is read although its sections are gone, so a successful read
      // does not mean that a located span lies inside the data; SpanInside has to tell that.
      EXPECT_EQ(CarSetDirectoryOf(Bytes, Form, &D), Length == Head + 4 ? 1 : 0);
    }
  }
}
} // namespace
