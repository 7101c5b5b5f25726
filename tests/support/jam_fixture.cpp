// jam_fixture.cpp - test support: JAM files built from the format
#include "support/jam_fixture.h"

#include <stdexcept>

#include "host/bytes.h"
#include "picture/palette.h"

// Builds JAM files and 8-bit BMPs as byte vectors, with the same bytes for the same seed. A layout
// says where each texture lies; BuildPlainJam turns it into header, records, tables and canvas,
// and FixtureCrypt XORs that into the stored form. BuildGameJam patches a record between those two
// steps, while the bytes are still plain. The XOR stream depends on position alone, so running
// FixtureCrypt twice gives the input back; the first four bytes meet 0x65, 0xF1, 0x82 and 0xB0,
// the key's low byte first.
std::vector<uint8_t> FixtureCrypt(std::vector<uint8_t> Bytes) {
  // Byte by byte, the key advancing after every fourth byte.
  uint32_t Key = 0xB082F165u;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    Bytes[i] ^= static_cast<uint8_t>((Key >> (8 * (i % 4))) & 0xFF);
    if (i % 4 == 3) Key = Key * 5u;
  }
  return Bytes;
}

// One generator serves records, tables and canvas, texture by texture, so one extra draw changes
// whatever is drawn after it. Rectangles must lie inside the canvas and not overlap, or a later
// texture would overwrite pixels with indices meant for its own table.
std::vector<uint8_t> BuildPlainJam(const FixtureLayout &Layout, uint32_t Seed) {
  FixtureRandom Random(Seed);
  const size_t N = Layout.Textures.size();
  size_t TableBytes = 0;
  for (const FixtureTexture &T : Layout.Textures)
    TableBytes += 4 * static_cast<size_t>(T.Q);
  // With one texture of q 200 the canvas starts at 4 + 32 + 800 = 836.
  const size_t CanvasAt = 4 + 32 * N + TableBytes;
  std::vector<uint8_t> Bytes(CanvasAt + 256 * static_cast<size_t>(Layout.Height), 0);
  PutU16(&Bytes[0], static_cast<uint16_t>(N));
  PutU16(&Bytes[2], static_cast<uint16_t>(Layout.Height));
  size_t TableAt = 4 + 32 * N;
  for (size_t t = 0; t < N; ++t) {
    const FixtureTexture &T = Layout.Textures[t];
    uint8_t *Record = &Bytes[4 + 32 * t];
    // The noise goes in first and the known fields over it; the other way round it would destroy
    // the rectangle and q.
    for (int i = 0; i < 32; ++i)
      Record[i] = static_cast<uint8_t>(Random.Next());
    Record[0] = static_cast<uint8_t>(T.X);
    Record[1] = static_cast<uint8_t>(T.Y);
    Record[2] = 0;
    PutU16(Record + 4, static_cast<uint16_t>(T.Width));
    PutU16(Record + 6, static_cast<uint16_t>(T.Height));
    PutU16(Record + 16, static_cast<uint16_t>(T.Q));
    // TableAt runs on across textures, so the tables lie back to back in record order and end at
    // CanvasAt.
    for (int i = 0; i < 4 * T.Q; ++i)
      Bytes[TableAt++] = static_cast<uint8_t>(Random.Next());
    for (int Row = T.Y; Row < T.Y + T.Height; ++Row)
      for (int Col = T.X; Col < T.X + T.Width; ++Col)
        Bytes[CanvasAt + 256 * static_cast<size_t>(Row) + static_cast<size_t>(Col)] =
            static_cast<uint8_t>(T.Q > 0 ? Random.Next() % static_cast<uint32_t>(T.Q)
                                         : Random.Next());
  }
  return Bytes;
}

std::vector<uint8_t> BuildJam(const FixtureLayout &Layout, uint32_t Seed) {
  return FixtureCrypt(BuildPlainJam(Layout, Seed));
}

// Lays the textures out in rows, left to right, as a shelf.
static void Pack(FixtureLayout &Layout, int Count, int FirstWidth, int FirstHeight, int FirstQ,
                 int Width, int Height, int QLow, int QHigh, FixtureRandom &Random) {
  int X = 0, Y = 0, RowHeight = 0;
  for (int i = 0; i < Count; ++i) {
    FixtureTexture T;
    T.Width = i == 0 ? FirstWidth : Width;
    T.Height = i == 0 ? FirstHeight : Height;
    T.Q = i == 0 ? FirstQ : Random.Between(QLow, QHigh);
    // A texture that would pass column 256 opens a new shelf below the tallest one of this shelf:
    // at width 74 three fit (222), and the fourth would end at 296.
    if (X + T.Width > 256) {
      X = 0;
      Y += RowHeight;
      RowHeight = 0;
    }
    T.X = X;
    T.Y = Y;
    X += T.Width;
    RowHeight = RowHeight > T.Height ? RowHeight : T.Height;
    // Some layouts fill their canvas exactly, such as 20 textures of 57 x 46: four a shelf, five
    // shelves, 230 rows. A larger size or count there ends in this exception.
    if (T.Y + T.Height > Layout.Height)
      throw std::logic_error("fixture textures do not fit the canvas");
    Layout.Textures.push_back(T);
  }
}

FixtureLayout GameJamLayout(int Index, uint32_t Seed) {
  // Mixing in Index gives each file its own table sizes under a shared Seed.
  FixtureRandom Random(Seed * 31u + static_cast<uint32_t>(Index));
  FixtureLayout Layout;
  if (Index >= 0 && Index <= 13) {
    Layout.Height = 164;
    Layout.Textures.push_back({0, 0, 256, 164, 200 + Random.Between(0, 16)});
    return Layout;
  }
  switch (Index) {
  case 14: // HELMETS1
    Layout.Height = 180;
    Pack(Layout, 28, 74, 15, 200, 74, 15, 16, 200, Random);
    break;
  case 15: // B1FTR
    Layout.Height = 230;
    Pack(Layout, 20, 57, 46, 51, 57, 46, 16, 66, Random);
    break;
  case 16: // B2FTR
    Layout.Height = 92;
    Pack(Layout, 13, 49, 46, 66, 29, 46, 16, 66, Random);
    break;
  case 17: // B1RTR
    Layout.Height = 240;
    Pack(Layout, 20, 59, 48, 64, 59, 48, 16, 66, Random);
    break;
  case 18: // B2RTR
    Layout.Height = 144;
    Pack(Layout, 13, 53, 48, 66, 50, 48, 16, 66, Random);
    break;
  default:
    throw std::invalid_argument("no game JAM with this index");
  }
  return Layout;
}

std::vector<uint8_t> BuildGameJam(int Index, uint32_t Seed) {
  std::vector<uint8_t> Plain = BuildPlainJam(GameJamLayout(Index, Seed), Seed);
  // The contents come from Seed alone, so two car files with equal q differ just in this id,
  // 0x0213 for index 0 up to 0x0220 for 13. It sits at offset 18 of the first record, behind the
  // 4-byte header.
  if (Index <= 13)
    PutU16(&Plain[4 + 18], static_cast<uint16_t>(0x0213 + Index)); // the team's texture id
  return FixtureCrypt(Plain);
}

std::vector<uint8_t> BuildBmp(int Width, int Height, const std::vector<uint8_t> &Pixels,
                              uint32_t Gap) {
  const int Rows = Height < 0 ? -Height : Height;
  // BMP rows are padded to a multiple of four bytes: width 57 takes 60, the spare bytes staying 0.
  const size_t Stride = (static_cast<size_t>(Width) + 3) / 4 * 4;
  const uint32_t OffBits = 14 + 40 + 1024 + Gap;
  std::vector<uint8_t> Bytes(OffBits + Stride * static_cast<size_t>(Rows), 0);
  Bytes[0] = 'B';
  Bytes[1] = 'M';
  PutU32(&Bytes[2], static_cast<uint32_t>(Bytes.size()));
  PutU32(&Bytes[10], OffBits);
  PutU32(&Bytes[14], 40);
  PutU32(&Bytes[18], static_cast<uint32_t>(Width));
  PutU32(&Bytes[22], static_cast<uint32_t>(Height));
  PutU16(&Bytes[26], 1);
  PutU16(&Bytes[28], 8);
  PutU32(&Bytes[46], 256);
  for (int i = 0; i < 256; ++i) {
    Bytes[54 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(GamePalette[i] & 0xFF);
    Bytes[55 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>((GamePalette[i] >> 8) & 0xFF);
    Bytes[56 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>((GamePalette[i] >> 16) & 0xFF);
  }
  // Empty Pixels leave a well-formed picture of index 0 throughout.
  for (int Row = 0; Row < Rows && !Pixels.empty(); ++Row) {
    // Bottom row first, as BMPs store it (top first for a negative height).
    const int From = Height < 0 ? Row : Rows - 1 - Row;
    for (int Col = 0; Col < Width; ++Col)
      Bytes[OffBits + Stride * static_cast<size_t>(Row) + static_cast<size_t>(Col)] =
          Pixels[static_cast<size_t>(From) * static_cast<size_t>(Width) + static_cast<size_t>(Col)];
  }
  return Bytes;
}

std::vector<uint8_t> RandomPicture(int Height, uint32_t Seed) {
  FixtureRandom Random(Seed);
  std::vector<uint8_t> Pixels(256 * static_cast<size_t>(Height));
  for (uint8_t &Pixel : Pixels)
    Pixel = static_cast<uint8_t>(Random.Next());
  return Pixels;
}

int ParseJam(const std::vector<uint8_t> &Stored, Jam &Out, std::string &Reason) {
  std::vector<uint8_t> Copy = Stored;
  return ParseJamInPlace(Copy, Out, Reason);
}
