// jam_file_test.cpp - reading a JAM file: header, records and the structural checks
#include <functional>
#include <gtest/gtest.h>

#include "converter/gp2jam.h"
#include "converter/jam_file.h"
#include "host/bytes.h"
#include "support/install_fixture.h"
#include "support/jam_fixture.h"

namespace {
// Builds JAM files in memory, parses them with ParseJam and compares the result with the fixture's
// layout. A plain file is a 4-byte header with texture count and canvas height, a 32-byte record
// per texture, the tables, then the canvas. FixtureCrypt goes both ways between stored and plain
// bytes, so a test edits the plain form and encrypts it before parsing. The last test also gives
// cut files to ConvertBmpIntoJam, which must refuse them and leave the buffer alone.
TEST(JamFile, ReadsEveryGameShapedFile) {
  struct Case {
    int Index;
    int Count, Height; // textures, canvas rows
    struct {
      int Width, Height;
    } First; // texture
    struct {
      int Low, High;
    } Q; // of the first texture, from and to
  };
  const Case Cases[] = {
      {.Index = 0, .Count = 1, .Height = 164, .First = {256, 164}, .Q = {200, 216}},
      {.Index = 13, .Count = 1, .Height = 164, .First = {256, 164}, .Q = {200, 216}},
      {.Index = 14, .Count = 28, .Height = 180, .First = {74, 15}, .Q = {200, 200}},
      {.Index = 15, .Count = 20, .Height = 230, .First = {57, 46}, .Q = {51, 51}},
      {.Index = 16, .Count = 13, .Height = 92, .First = {49, 46}, .Q = {66, 66}},
      {.Index = 17, .Count = 20, .Height = 240, .First = {59, 48}, .Q = {64, 64}},
      {.Index = 18, .Count = 13, .Height = 144, .First = {53, 48}, .Q = {66, 66}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(FixtureJamNames[C.Index]);
    const std::vector<uint8_t> Stored = BuildGameJam(C.Index, 77);
    const std::vector<uint8_t> Plain = FixtureCrypt(Stored);
    Jam File;
    std::string Reason;
    ASSERT_EQ(ParseJam(Stored, File, Reason), 1) << Reason;
    EXPECT_EQ(File.Plain, Plain);
    ASSERT_EQ(File.Textures.size(), static_cast<size_t>(C.Count));
    EXPECT_EQ(File.Height, C.Height);
    // The canvas is the tail of the file at 256 bytes a row, so its start is counted back from the
    // end: 164 rows take the last 41984 bytes.
    EXPECT_EQ(File.CanvasOffset, Plain.size() - 256 * static_cast<size_t>(C.Height));
    const JamTexture &First = File.Textures[0];
    EXPECT_EQ(First.Width, C.First.Width);
    EXPECT_EQ(First.Height, C.First.Height);
    EXPECT_GE(First.Q, C.Q.Low);
    EXPECT_LE(First.Q, C.Q.High);
    // Tables follow the records in record order, four of q bytes for each texture.
    size_t TableAt = 4 + 32 * static_cast<size_t>(C.Count);
    std::vector<int> Covered(256 * static_cast<size_t>(C.Height), 0);
    for (const JamTexture &T : File.Textures) {
      // With 28 textures the first table starts at 4 + 32 * 28 = 900; a texture whose Q is 200
      // then moves the next table on by 800 bytes.
      EXPECT_EQ(T.TableOffset, TableAt);
      TableAt += 4 * static_cast<size_t>(T.Q);
      for (int Row = T.Y; Row < T.Y + T.Height; ++Row)
        for (int Col = T.X; Col < T.X + T.Width; ++Col)
          ++Covered[static_cast<size_t>(Row) * 256 + static_cast<size_t>(Col)];
    }
    // The installation's files must take any picture whose colours fit: no overlaps.
    EXPECT_LE(*std::max_element(Covered.begin(), Covered.end()), 1);
    if (C.Index <= 13) {
      EXPECT_EQ(GetU16(&Plain[4 + 18]), 0x0213 + C.Index);
    }
  }
}

TEST(JamFile, ChecksCountSizeAndCanvasBounds) {
  // Three rows and two textures, each given as X, Y, width, height and Q. The file takes 4 + 64 +
  // 12 + 768 = 848 bytes, and a changed count, height or Q no longer agrees with that size.
  const FixtureLayout Small = {3, {{0, 0, 2, 2, 3}, {2, 0, 3, 3, 0}}};
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char *Name;
    std::function<void(Bytes &)> Change; // on the plain file
    int Accepted;
  };
  auto Record = [](Bytes &P, int t) { return &P[4 + 32 * static_cast<size_t>(t)]; };
  // Texture 1 is 3 wide, so at X 253 it ends exactly at 256 and is accepted, while at 254 it would
  // end at 257. Texture 0 moved to Y 2 needs a fourth row.
  const Case Cases[] = {
      {"as built", [](Bytes &) {}, 1},
      {"texture at the right and bottom edges", [&](Bytes &P) { Record(P, 1)[0] = 253; }, 1},
      {"no textures", [](Bytes &P) { PutU16(&P[0], 0); }, 0},
      {"more textures than records", [](Bytes &P) { PutU16(&P[0], 3); }, 0},
      {"257 textures", [](Bytes &P) { PutU16(&P[0], 257); }, 0},
      {"canvas one row taller", [](Bytes &P) { PutU16(&P[2], 4); }, 0},
      {"one byte more", [](Bytes &P) { P.push_back(0); }, 0},
      {"q one larger", [&](Bytes &P) { PutU16(Record(P, 0) + 16, 4); }, 0},
      {"past the right edge", [&](Bytes &P) { Record(P, 1)[0] = 254; }, 0},
      {"width past the right edge", [&](Bytes &P) { PutU16(Record(P, 0) + 4, 257); }, 0},
      {"past the bottom", [&](Bytes &P) { Record(P, 0)[1] = 2; }, 0},
      {"height past the bottom", [&](Bytes &P) { PutU16(Record(P, 1) + 6, 4); }, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Plain = BuildPlainJam(Small, 9);
    C.Change(Plain);
    Jam File;
    std::string Reason;
    EXPECT_EQ(ParseJam(FixtureCrypt(Plain), File, Reason), C.Accepted);
    if (!C.Accepted) {
      EXPECT_NE(Reason.find("damaged or not a JAM"), std::string::npos) << Reason;
    }
  }
}

TEST(JamFile, TakesTheFullCountOf256Textures) {
  // The 256 one-pixel textures fill the single canvas row side by side, and Q runs through 0, 1
  // and 2, so textures with an empty table are among them.
  FixtureLayout Layout{1, {}};
  for (int i = 0; i < 256; ++i)
    Layout.Textures.push_back({i, 0, 1, 1, i % 3});
  Jam File;
  std::string Reason;
  ASSERT_EQ(ParseJam(BuildJam(Layout, 3), File, Reason), 1) << Reason;
  EXPECT_EQ(File.Textures.size(), 256u);
  EXPECT_EQ(File.Textures[255].X, 255);
}

TEST(JamFile, EveryTruncationIsRefusedAndLeavesTheJamUnchanged) {
  const FixtureLayout Small = {2, {{0, 0, 3, 2, 2}, {3, 0, 2, 1, 0}}};
  const std::vector<uint8_t> Whole = BuildJam(Small, 4);
  // The picture fits the 256 by 2 canvas, so a refusal in the loop must come from the JAM.
  const std::vector<uint8_t> Bmp = BuildBmp(256, 2, std::vector<uint8_t>(512, 1));
  for (size_t Length = 0; Length < Whole.size(); ++Length) {
    SCOPED_TRACE(Length);
    const std::vector<uint8_t> Cut(Whole.begin(), Whole.begin() + static_cast<ptrdiff_t>(Length));
    Jam File;
    std::string Reason;
    EXPECT_EQ(ParseJam(Cut, File, Reason), 0);
    std::vector<uint8_t> Bytes = Cut;
    ConvertError Error;
    EXPECT_EQ(ConvertBmpIntoJam(Bytes, Bmp, Error), 0);
    EXPECT_EQ(Error.InJam, 1);
    EXPECT_EQ(Bytes, Cut);
  }
  // The same picture goes into the uncut file, which shows that the refusals above came from the
  // missing bytes.
  std::vector<uint8_t> Bytes = Whole;
  ConvertError Error;
  EXPECT_EQ(ConvertBmpIntoJam(Bytes, Bmp, Error), 1) << Error.Reason;
}
} // namespace
