// carset_fixture.cpp - test support: car sets built from a seed
#include "support/carset_fixture.h"

#include <cstring>

// Rows of each bitmap, all 256 pixels wide: fourteen cars (0 to 13), the helmet (14) and the tyres
// (15 to 18). A car thus takes 256 * 164 = 41984 bytes.
static const int FixtureRows[19] = {164, 164, 164, 164, 164, 164, 164, 164, 164, 164,
                                    164, 164, 164, 164, 180, 230, 92,  240, 144};

// Everything is drawn from one generator in a fixed order, so the same arguments give the same
// recipe. A draw added or moved changes all values after it for every seed.
CarSetRecipe MakeCarSetRecipe(uint32_t Seed, uint16_t Form, bool Tyres, bool Settings) {
  CarSetRecipe Recipe;
  Recipe.Form = Form;
  Recipe.Seed = Seed;
  Recipe.Tyres = Tyres;
  // Only form 160 has a place for settings, so asking for them with form 120 is quietly ignored.
  Recipe.Settings = Settings && Form == 160;
  FixtureRandom R(Seed);
  CarSetData &D = Recipe.Data;
  D.DriverZero = R.Byte() & 1;
  for (int i = 0; i < 20; ++i) {
    for (auto &b : D.TeamRecordA[i])
      b = R.Byte();
    for (auto &b : D.TeamRecordB[i])
      b = R.Byte();
    D.RPower[i] = static_cast<uint16_t>(R.Next());
    D.QPower[i] = static_cast<uint16_t>(R.Next());
    D.Fail[i] = static_cast<uint16_t>(R.Next());
    D.NoseCone[i] = R.Byte() & 7;
    for (auto &b : D.Cockpit[i])
      b = R.Byte();
    for (auto &b : D.PitCrew[i])
      b = R.Byte();
    D.PitPos[i] = R.Byte();
    // Distinct numbers 1 to 40 by default; tests set odd ones where they need them.
    D.CarNumberA[i] = static_cast<uint8_t>(2 * (i % 20) + 1);
    D.CarNumberB[i] = static_cast<uint8_t>(2 * (i % 20) + 2);
    // A flag is set for about one byte in seven, so a recipe usually mixes teams with and without
    // it.
    D.ZeroFlagA[i] = (R.Byte() % 7) == 0;
    D.ZeroFlagB[i] = (R.Byte() % 7) == 0;
    D.TopBitFlagA[i] = (R.Byte() % 5) == 0;
    D.TopBitFlagB[i] = (R.Byte() % 5) == 0;
  }
  for (int j = 0; j < 40; ++j) {
    // Driver entries are random bytes, not readable names; a test that looks for a name has to set
    // one.
    for (auto &b : D.Drivers[j])
      b = R.Byte();
    D.QGripA[j] = static_cast<uint16_t>(R.Next());
    D.QGripB[j] = static_cast<uint16_t>(R.Next());
    D.GRange[j] = static_cast<uint16_t>(R.Next());
  }
  for (auto &v : Recipe.GameSettings)
    v = static_cast<int16_t>(R.Next() % 600) - 100;
  // Sixteen colours a bitmap, so that any texture of the game's JAM files can hold them.
  for (int i = 0; i < 19; ++i) {
    uint8_t Colours[16];
    R.Fill(Colours, sizeof Colours);
    Recipe.Pixels[i].resize(256 * static_cast<size_t>(FixtureRows[i]));
    R.Fill(Recipe.Pixels[i].data(), Recipe.Pixels[i].size());
    // The low four bits of the random byte pick the colour: 0x2F takes Colours[15]. The sixteen
    // may repeat, so a bitmap can have fewer.
    for (uint8_t &Pixel : Recipe.Pixels[i])
      Pixel = Colours[Pixel & 15];
  }
  return Recipe;
}

namespace {
// Appends to a buffer it doesn't own and draws filler from a generator it doesn't own, so both
// must outlive it.
struct Writer {
  std::vector<uint8_t> &Out;
  FixtureRandom &R;
  void Bytes(const uint8_t *p, size_t n) { Out.insert(Out.end(), p, p + n); }
  void U8(uint8_t v) { Out.push_back(v); }
  // Low byte first: 160 is written as A0 00.
  void U16(uint16_t v) {
    Out.push_back(static_cast<uint8_t>(v));
    Out.push_back(static_cast<uint8_t>(v >> 8));
  }
  // Bytes no reader should depend on are random rather than zero, so a test notices if one does.
  void Filler(size_t n) {
    const size_t At = Out.size();
    Out.resize(At + n);
    R.Fill(Out.data() + At, n);
  }
  // Overwrites four bytes that must already exist, low byte first: 600 becomes 58 02 00 00. It
  // lets an offset be filled in once its section's place is known.
  void PutI32At(size_t At, int64_t v) {
    for (int k = 0; k < 4; ++k)
      Out[At + k] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k));
  }
};
} // namespace

// The nineteen sections in file order, written without the program's own table.
static void WriteDataSections(Writer &W, const CarSetData &D) {
  // The sections follow each other without gaps or lengths, so their order and sizes alone say
  // where each one is. DriverZero is not among them: each form stores it in its own place.
  for (auto &e : D.TeamRecordA)
    W.Bytes(e.data(), e.size());
  for (auto &e : D.TeamRecordB)
    W.Bytes(e.data(), e.size());
  for (auto v : D.RPower)
    W.U16(v);
  for (auto v : D.QPower)
    W.U16(v);
  for (auto v : D.Fail)
    W.U16(v);
  for (auto v : D.NoseCone)
    W.U8(v);
  for (auto &e : D.Cockpit)
    W.Bytes(e.data(), e.size());
  for (auto &e : D.PitCrew)
    W.Bytes(e.data(), e.size());
  for (auto v : D.PitPos)
    W.U8(v);
  for (auto v : D.CarNumberA)
    W.U8(v);
  for (auto v : D.CarNumberB)
    W.U8(v);
  for (auto v : D.ZeroFlagA)
    W.U8(v);
  for (auto v : D.ZeroFlagB)
    W.U8(v);
  for (auto v : D.TopBitFlagA)
    W.U8(v);
  for (auto v : D.TopBitFlagB)
    W.U8(v);
  for (auto &e : D.Drivers)
    W.Bytes(e.data(), e.size());
  for (auto v : D.QGripA)
    W.U16(v);
  for (auto v : D.QGripB)
    W.U16(v);
  for (auto v : D.GRange)
    W.U16(v);
}

static void Build120(const CarSetRecipe &S, Writer &W, CarSetPlacement &P) {
  const uint8_t Head[4] = {'1', '2', '0', 0};
  W.Bytes(Head, 4);
  W.U8(S.Data.DriverZero);
  // Zero means no tyres; otherwise the seed picks a value from 1 to 200, so a reader that takes
  // just 1 as "present" fails with most seeds.
  W.U8(S.Tyres ? static_cast<uint8_t>(1 + S.Seed % 200) : 0);
  W.Filler(254);
  const int Last = S.Tyres ? 18 : 14;
  for (int i = 0; i <= Last; ++i) {
    // The header is 4 + 1 + 1 + 254 = 260 bytes, so the first pixel lies at 260 + 1064 = 1324.
    W.Filler(1064);
    P.FirstPixel[i] = static_cast<int64_t>(W.Out.size());
    W.Bytes(S.Pixels[i].data(), S.Pixels[i].size());
  }
  // The two are equal because DriverZero is in the header here; in form 160 it comes first in the
  // data area, and the sections start one byte later.
  P.DataArea = P.DataSections = static_cast<int64_t>(W.Out.size());
  WriteDataSections(W, S.Data);
}

static void Build160(const CarSetRecipe &S, Writer &W, CarSetPlacement &P) {
  const char *Magic = S.LowerCaseMagic ? "quillon" : "QUILLON";
  W.Bytes(reinterpret_cast<const uint8_t *>(Magic), 7);
  W.U16(160);
  // Fills the header up to its 94 bytes after the 9 written so far. The flags and offsets are then
  // put over this filler, so it has to come first.
  W.Filler(94 - 9);
  W.Out[74] = S.Tyres ? static_cast<uint8_t>(1 + S.Seed % 200) : 0;
  W.Out[89] = S.Settings ? static_cast<uint8_t>(1 + S.Seed % 100) : 0;
  for (FixtureSection Section : S.Order) {
    // For a section left out, the flag is 0 but its offset stays random filler, so a reader must
    // look at the flag before the offset.
    if ((Section == FixTyres && !S.Tyres) || (Section == FixSettings && !S.Settings)) continue;
    W.Filler(S.Gap);
    const int64_t At = static_cast<int64_t>(W.Out.size());
    switch (Section) {
    case FixCars:
      P.Cars = At;
      W.Filler(21);
      for (int i = 0; i < 14; ++i) {
        P.FirstPixel[i] = static_cast<int64_t>(W.Out.size());
        W.Bytes(S.Pixels[i].data(), S.Pixels[i].size());
      }
      // The offset points at the section's start, not at its first pixel, which lies 21 bytes
      // further on: 94 and 115 when the cars come first with no gap.
      W.PutI32At(65, At);
      break;
    case FixHelmet:
      P.Helmet = At;
      W.Filler(1);
      P.FirstPixel[14] = At + 1;
      W.Bytes(S.Pixels[14].data(), S.Pixels[14].size());
      W.PutI32At(70, At);
      break;
    case FixTyres:
      P.Tyres = At;
      for (int i = 15; i <= 18; ++i) {
        P.FirstPixel[i] = static_cast<int64_t>(W.Out.size());
        W.Bytes(S.Pixels[i].data(), S.Pixels[i].size());
      }
      W.PutI32At(75, At);
      break;
    case FixData:
      P.DataArea = At;
      P.DataSections = At + 1;
      W.U8(S.Data.DriverZero);
      WriteDataSections(W, S.Data);
      W.PutI32At(85, At);
      break;
    case FixSettings:
      P.Settings = At;
      // Negative values are stored as two's complement: -100 becomes 0xFF9C.
      for (int16_t v : S.GameSettings)
        W.U16(static_cast<uint16_t>(v));
      W.PutI32At(90, At);
      break;
    }
  }
}

// Recomputes the two 16-bit sums over all but the last four bytes; call it after changing a built
// file. The file must have at least four bytes. For the bytes 1 and 2, Sum is 3, and Cycle goes
// from 1 to 8 by rotating three bits, then to 10.
void RenewTrailer(std::vector<uint8_t> &File) {
  uint16_t Sum = 0, Cycle = 0;
  for (size_t i = 0; i + 4 < File.size(); ++i) {
    Sum = static_cast<uint16_t>(Sum + File[i]);
    Cycle = static_cast<uint16_t>(((Cycle << 3) | (Cycle >> 13)) + File[i]);
  }
  const size_t At = File.size() - 4;
  File[At] = static_cast<uint8_t>(Sum);
  File[At + 1] = static_cast<uint8_t>(Sum >> 8);
  File[At + 2] = static_cast<uint8_t>(Cycle);
  File[At + 3] = static_cast<uint8_t>(Cycle >> 8);
}

std::vector<uint8_t> BuildCarSet(const CarSetRecipe &Recipe, CarSetPlacement *Placement) {
  std::vector<uint8_t> Out;
  // Filler has its own generator, so changing a value in the recipe's data leaves the filler as it
  // was.
  FixtureRandom R(Recipe.Seed ^ 0xA5A5A5A5u);
  Writer W{Out, R};
  CarSetPlacement P;
  if (Recipe.Form == 120)
    Build120(Recipe, W, P);
  else
    Build160(Recipe, W, P);
  // Makes room for the trailer, which RenewTrailer then writes over these four bytes.
  W.Filler(4);
  RenewTrailer(Out);
  if (Placement) *Placement = P;
  return Out;
}
