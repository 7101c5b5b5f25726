// bmp_into_jam_test.cpp - writing a BMP's artwork into a JAM
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "converter/gp2jam.h"
#include "converter/jam_file.h"
#include "picture/import.h"
#include "support/jam_fixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Index of a pixel in a canvas 256 wide whose rows follow each other top first, so column 3 of row
// 2 is 515. Nothing checks the range: column 256 would land on the first pixel of the next row.
size_t At(int Col, int Row) {
  return static_cast<size_t>(Row) * 256 + static_cast<size_t>(Col);
}

// X and Y are the top left corner. Only the pixels listed change, so a call can paint one texture
// and leave its neighbours as they were.
void Fill(Bytes &Pixels, int X, int Y, const std::vector<Bytes> &Rows) {
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c)
      Pixels[At(X + static_cast<int>(c), Y + static_cast<int>(r))] = Rows[r][c];
}

// Writes Pixels into a JAM of Layout, checks that only tables and canvas changed and that the
// picture comes back whole. The new plain file goes to Plain.
void WriteAndReadBack(const FixtureLayout &Layout, const Bytes &Pixels, Bytes *Plain = nullptr) {
  // SmallCaseWorkedByHand builds its expected file from this same layout and seed 11. Change the
  // seed here and it has to change there too.
  const Bytes Stored = BuildJam(Layout, 11);
  Bytes Jam = Stored;
  ConvertError Error;
  ASSERT_EQ(ConvertBmpIntoJam(Jam, BuildBmp(256, Layout.Height, Pixels), Error), 1) << Error.Reason;
  ASSERT_EQ(Jam.size(), Stored.size());
  // Offsets into header, records, tables and canvas only mean something in the plain bytes, so
  // both files go through FixtureCrypt before they are compared.
  const Bytes Before = FixtureCrypt(Stored);
  const Bytes After = FixtureCrypt(Jam);
  // A 4-byte header, then 32 bytes for each texture: with three textures the tables begin at byte
  // 100.
  const size_t RecordsEnd = 4 + 32 * Layout.Textures.size();
  EXPECT_TRUE(std::equal(Before.begin(), Before.begin() + static_cast<ptrdiff_t>(RecordsEnd),
                         After.begin()))
      << "header or records changed";

  // The tables follow the records in texture order. A texture with q = 0 has none and must not
  // move TableAt; any other takes four tables of q bytes, so q = 5 moves it from 100 to 120.
  size_t TableAt = RecordsEnd;
  for (size_t t = 0; t < Layout.Textures.size(); ++t) {
    const FixtureTexture &T = Layout.Textures[t];
    if (T.Q == 0) continue;
    SCOPED_TRACE("texture " + std::to_string(t + 1));
    // The set drops duplicates and sorts, which is the order table 0 must have. Unused slots are
    // filled with 0: the colours 31, 48, 136 and 240 with q = 5 give 31, 48, 136, 240, 0.
    std::set<uint8_t> Used;
    for (int Row = T.Y; Row < T.Y + T.Height; ++Row)
      for (int Col = T.X; Col < T.X + T.Width; ++Col)
        Used.insert(Pixels[At(Col, Row)]);
    Bytes Table0(Used.begin(), Used.end());
    Table0.resize(static_cast<size_t>(T.Q), 0);
    EXPECT_TRUE(
        std::equal(Table0.begin(), Table0.end(), After.begin() + static_cast<ptrdiff_t>(TableAt)));
    TableAt += 4 * static_cast<size_t>(T.Q);
  }

  Bytes Bmp;
  std::string Reason;
  ASSERT_EQ(ConvertJamIntoBmp(Jam, Bmp, Reason), 1) << Reason;
  Bytes Back;
  PictureMapping Mapping;
  ASSERT_EQ(ImportPicture(Bmp.data(), Bmp.size(), Layout.Height, Back, Mapping, Reason), 1)
      << Reason;
  EXPECT_EQ(Back, Pixels);
  EXPECT_EQ(DescribeMapping(Mapping), "");
  if (Plain) *Plain = After;
}

// A picture for a layout without overlaps: in each texture at most q colours (any number for
// q = 0), anything outside.
Bytes Paint(const FixtureLayout &Layout, uint32_t Seed) {
  // Random bytes cover the whole canvas first and the textures are painted over them. With
  // overlaps a later texture could push an earlier one past its q, hence the demand for a layout
  // without any.
  FixtureRandom Random(Seed);
  Bytes Pixels(256 * static_cast<size_t>(Layout.Height));
  for (uint8_t &Pixel : Pixels)
    Pixel = static_cast<uint8_t>(Random.Next());
  for (const FixtureTexture &T : Layout.Textures) {
    Bytes Colours(256);
    for (int i = 0; i < 256; ++i)
      Colours[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // A shuffle of all 256 indices. Its first Count entries are distinct colours, so drawing from
    // those alone keeps the texture within Count colours.
    for (size_t i = 255; i > 0; --i)
      std::swap(Colours[i], Colours[Random.Next() % (i + 1)]);
    const int Count = T.Q > 0 ? Random.Between(1, std::min(T.Q, 256)) : 256;
    for (int Row = T.Y; Row < T.Y + T.Height; ++Row)
      for (int Col = T.X; Col < T.X + T.Width; ++Col)
        Pixels[At(Col, Row)] = Colours[Random.Next() % static_cast<uint32_t>(Count)];
  }
  return Pixels;
}

TEST(BmpIntoJam, SmallCaseWorkedByHand) {
  // Texture 2 touches texture 1 on the right, texture 3 touches it below.
  const FixtureLayout Layout = {4, {{0, 0, 3, 2, 5}, {3, 0, 2, 2, 0}, {0, 2, 3, 2, 2}}};
  // Colour 44 fills the space outside the textures, and 250 marks the far end of row 0. Both must
  // reach the canvas as they are, since no table applies there.
  Bytes Pixels(256 * 4, 44);
  Fill(Pixels, 0, 0, {{31, 48, 136}, {240, 31, 31}});
  Fill(Pixels, 3, 0, {{7, 200}, {255, 0}});
  Fill(Pixels, 0, 2, {{0, 0, 7}, {7, 7, 0}});
  Pixels[At(255, 0)] = 250;

  Bytes Plain;
  WriteAndReadBack(Layout, Pixels, &Plain);
  Bytes Expected = FixtureCrypt(BuildJam(Layout, 11));
  // One line for each table, the four of texture 1 before the four of texture 3; texture 2 has q =
  // 0 and adds nothing. The unused last slot of texture 1 darkens like a real colour 0: 0, 0, 95,
  // 95.
  const Bytes Tables = {
      // texture 1: table 0 the colours ascending, then 0; the darker tables after the rules
      31, 48, 136, 240, 0,  //
      30, 48, 135, 240, 0,  // 48 less 5 is nearest to itself
      30, 48, 134, 240, 95, // 48 less 10: blue below 0
      29, 48, 132, 240, 95, //
      // texture 3
      0, 7,  //
      0, 6,  //
      95, 6, //
      95, 5, //
  };
  std::copy(Tables.begin(), Tables.end(), Expected.begin() + 4 + 3 * 32);
  Bytes Canvas = Pixels;
  // Canvas bytes inside a tabled texture are slots of table 0: 240, 31, 31 becomes 3, 0, 0.
  // Texture 2 and the outside keep their global indices.
  Fill(Canvas, 0, 0, {{0, 1, 2}, {3, 0, 0}});
  Fill(Canvas, 0, 2, {{0, 0, 1}, {1, 1, 0}});
  // The tables take 4 * 5 + 4 * 2 = 28 bytes, so the canvas starts at 128.
  std::copy(Canvas.begin(), Canvas.end(), Expected.begin() + 4 + 3 * 32 + 28);
  EXPECT_EQ(Plain, Expected);
}

TEST(BmpIntoJam, KeepsHeaderAndRecordsAndReadsBackTheSamePicture) {
  struct Case {
    const char *Name;
    FixtureLayout Layout;
  };
  const Case Cases[] = {
      {"car", GameJamLayout(3, 1)},
      {"helmets, q differing", GameJamLayout(14, 1)},
      {"rear tyres", GameJamLayout(18, 1)},
      {"q = 0 only", {5, {{10, 1, 200, 3, 0}}}},
      {"edge-touching, q = 0 among them",
       {8,
        {{0, 0, 4, 4, 3}, {4, 0, 4, 4, 0}, {0, 4, 8, 4, 5}, {8, 0, 1, 8, 1}, {9, 0, 247, 8, 256}}}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    for (uint32_t Seed = 1; Seed <= 3; ++Seed)
      WriteAndReadBack(C.Layout, Paint(C.Layout, Seed));
  }
}

TEST(BmpIntoJam, OverlapsThatAgreeAreWritten) {
  // Both tabled textures hold the colours 0, 1 and 2, all inside their shared square, so every
  // shared pixel has the same slot in both, which is also its global index, as the q = 0
  // texture inside the square needs.
  const FixtureLayout Layout = {9, {{0, 0, 6, 6, 3}, {3, 3, 6, 6, 4}, {4, 4, 2, 2, 0}}};
  FixtureRandom Random(8);
  Bytes Pixels(256 * 9, 99);
  for (int Row = 0; Row < 9; ++Row)
    for (int Col = 0; Col < 9; ++Col)
      if ((Row < 6 && Col < 6) || (Row >= 3 && Col >= 3))
        Pixels[At(Col, Row)] = static_cast<uint8_t>(Random.Next() % 3);
  // Puts all three colours into the shared square whatever the random pixels are. If a texture
  // held only 0 and 2, colour 2 would move to slot 1 and the textures could disagree.
  Fill(Pixels, 3, 3, {{0, 1, 2}});
  Bytes Plain;
  WriteAndReadBack(Layout, Pixels, &Plain);
  const size_t CanvasAt = 4 + 3 * 32 + 4 * 3 + 4 * 4;
  for (int Row = 3; Row < 6; ++Row)
    for (int Col = 3; Col < 6; ++Col)
      EXPECT_EQ(Plain[CanvasAt + At(Col, Row)], Pixels[At(Col, Row)]);
}

TEST(BmpIntoJam, RefusedPicturesLeaveTheJamUnchanged) {
  struct Case {
    const char *Name;
    FixtureLayout Layout;
    std::vector<std::pair<FixtureTexture, Bytes>> Areas; // painted in order over colour 9
    const char *Expected;                                // empty: written
  };
  // In the slots case texture 1 holds 10, 20, 30 and texture 2 holds 20, 30, so colour 20 at
  // column 2, row 2 needs slot 1 in one and slot 0 in the other. In the last case the tabled
  // texture needs slot 0 where the q = 0 one needs 10 itself.
  const Case Cases[] = {
      {"colours exactly at the limit",
       {4, {{0, 0, 4, 4, 16}, {4, 0, 4, 4, 3}, {8, 0, 4, 4, 3}}},
       {{{8, 0, 4, 4, 0}, {1, 2, 3}}},
       ""},
      {"one colour too many",
       {4, {{0, 0, 4, 4, 16}, {4, 0, 4, 4, 3}, {8, 0, 4, 4, 3}}},
       {{{8, 0, 4, 4, 0}, {1, 2, 3, 4}}},
       "too many colours in texture 3: 4, the limit is 3"},
      {"overlap with different slots",
       {6, {{0, 0, 4, 4, 4}, {2, 2, 4, 4, 4}}},
       {{{0, 0, 4, 4, 0}, {10}}, {{2, 2, 4, 4, 0}, {30}}, {{2, 2, 1, 1, 0}, {20}}},
       "textures 1 and 2 overlap and need different values at column 2, row 2"},
      {"tabled texture over a q = 0 one",
       {6, {{0, 0, 4, 4, 0}, {2, 2, 4, 4, 4}}},
       {{{0, 0, 6, 6, 0}, {10}}},
       "textures 1 and 2 overlap and need different values at column 2, row 2"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Bytes Pixels(256 * static_cast<size_t>(C.Layout.Height), 9);
    for (const auto &[Area, Colours] : C.Areas) {
      // k runs on from row to row, so the colours repeat in reading order over the area. The q of
      // an area is not used.
      size_t k = 0;
      for (int Row = Area.Y; Row < Area.Y + Area.Height; ++Row)
        for (int Col = Area.X; Col < Area.X + Area.Width; ++Col)
          Pixels[At(Col, Row)] = Colours[k++ % Colours.size()];
    }
    const Bytes Stored = BuildJam(C.Layout, 2);
    // The conversion works in place, so a copy of the stored bytes is kept to show that a refusal
    // changed none of them.
    Bytes Jam = Stored;
    ConvertError Error;
    const int Written = ConvertBmpIntoJam(Jam, BuildBmp(256, C.Layout.Height, Pixels), Error);
    if (!*C.Expected) {
      EXPECT_EQ(Written, 1) << Error.Reason;
      continue;
    }
    EXPECT_EQ(Written, 0);
    EXPECT_EQ(Error.InJam, 0);
    EXPECT_EQ(Error.Reason, C.Expected);
    EXPECT_EQ(Jam, Stored);
  }
}
} // namespace
