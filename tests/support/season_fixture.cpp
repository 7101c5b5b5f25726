// season_fixture.cpp - test support: an invented season, painted in the game palette
#include "support/season_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "carset/layout.h"
#include "carset/names.h"
#include "picture/label.h"
#include "picture/palette.h"
#include "support/jam_fixture.h"

// Every name is invented. Body and stripe ramps run dark to light within one range of the
// palette; no colour of a team entry lies above 216, where the game clamps them.
const std::array<SeasonTeam, 14> SeasonTeams = {{
    {"Halcyon",
     "Verano V10",
     {"Anders Kvalsund", "Rémy Fontanel"},
     {5, 6},
     146,
     12,
     24,
     8,
     60,
     745},
    {"Brackwater",
     "Tessar V8",
     {"Pieter van Oost", "Matteo Cerulli"},
     {3, 4},
     104,
     14,
     26,
     6,
     62,
     730},
    {"Solenne",
     "Aurel V10",
     {"Hugo Brannigan", "Kenji Moriwake"},
     {1, 2},
     124,
     16,
     52,
     12,
     234,
     760},
    {"Merrow Works",
     "Dunmore V10",
     {"Felipe Arrúa", "Dario Lentini"},
     {7, 8},
     20,
     12,
     36,
     12,
     2,
     735},
    {"Kestrel GP",
     "Haldor V10",
     {"Stellan Rask", "Olivier Dumaine"},
     {9, 10},
     2,
     8,
     54,
     10,
     243,
     720},
    {"Lunaris", "Ostrin V8", {"Jörg Wendler", "Callum Aird"}, {11, 12}, 50, 14, 148, 12, 31, 712},
    {"Zephyr Corse",
     "Calder V10",
     {"Iñigo Zabala", "Marco Tiberi"},
     {14, 15},
     194,
     16,
     26,
     6,
     61,
     726},
    {"Corvane",
     "Mistral V8",
     {"Nils Haugen", "François Delorme"},
     {19, 20},
     22,
     10,
     150,
     13,
     243,
     705},
    {"Tarrant",
     "Belvoir V8",
     {"Bruno Salgado", "Yannick Besson"},
     {23, 24},
     64,
     12,
     24,
     8,
     58,
     698},
    {"Équipe Morel",
     "Saurin V10",
     {"Emil Strandqvist", "Raúl Ibarra"},
     {25, 26},
     152,
     12,
     24,
     8,
     45,
     718},
    {"Corsa Vento",
     "Vento V12",
     {"Gregor Lindt", "Paolo Ferrandi"},
     {27, 28},
     36,
     12,
     24,
     8,
     3,
     752},
    {"Nordvik",
     "Björnsen V10",
     {"Sean Mulcahy", "Kaito Hasebe"},
     {29, 30},
     124,
     12,
     144,
     10,
     31,
     700},
    {"Pemberton", "Ridley V8", {"Ruben Dekkers", "Lars Åberg"}, {31, 32}, 12, 11, 2, 6, 242, 690},
    {"Caldera",
     "Ridley V8",
     {"Miguel Cortés", "Adrian Wolsey"},
     {33, 34},
     90,
     14,
     164,
     12,
     243,
     694},
}};

const std::array<const char *, 12> SeasonReserves = {
    "Tim Okafor",   "Niklas Brandt",  "Élodie Marceau",   "Joel Varga",
    "Renzo Colli",  "Piotr Zalewski", "Simon Achterberg", "Ivo Keskinen",
    "Max Ferreira", "Cédric Aubry",   "Oskar Lund",       "Hamish Reid"};

void SetSeasonName(uint8_t *Record, size_t Length, const std::string &Utf8) {
  std::vector<uint8_t> Bytes;
  for (size_t i = 0; i < Utf8.size(); ++i) {
    const auto Lead = static_cast<uint8_t>(Utf8[i]);
    if (Lead < 0x80) {
      Bytes.push_back(Lead);
      continue;
    }
    // The names hold letters of U+0080 to U+07FF only: two bytes each.
    if (i + 1 >= Utf8.size() || (Lead & 0xE0) != 0xC0)
      throw std::invalid_argument("season name not in two-byte UTF-8: " + Utf8);
    const uint32_t Code = ((Lead & 0x1Fu) << 6) | (static_cast<uint8_t>(Utf8[++i]) & 0x3Fu);
    size_t k = 0;
    while (k < Cp437High.size() && Cp437High[k] != Code)
      ++k;
    if (k == Cp437High.size()) throw std::invalid_argument("not in code page 437: " + Utf8);
    Bytes.push_back(static_cast<uint8_t>(128 + k));
  }
  if (Bytes.size() >= Length) throw std::invalid_argument("season name too long: " + Utf8);
  for (size_t i = 0; i < Length; ++i)
    Record[i] = i < Bytes.size() ? Bytes[i] : 0;
}

namespace {
// A picture of palette indexes, top row first.
struct Paint {
  int Width = 256, Height = 0;
  std::vector<uint8_t> Pixels;
  Paint(int Rows, uint8_t Ground) : Height(Rows), Pixels(256 * static_cast<size_t>(Rows), Ground) {}
  void Put(int X, int Y, uint8_t Index) {
    if (X >= 0 && X < Width && Y >= 0 && Y < Height)
      Pixels[static_cast<size_t>(Y) * 256 + static_cast<size_t>(X)] = Index;
  }
  void Fill(int X0, int Y0, int X1, int Y1, uint8_t Index) {
    for (int y = Y0; y < Y1; ++y)
      for (int x = X0; x < X1; ++x)
        Put(x, y, Index);
  }
  // Text Scale times the label font's size, centred on (X, Y).
  void Text(int X, int Y, const std::string &Utf8, int Scale, uint8_t Index) {
    const int Left = X - LabelWidth(Utf8) * Scale / 2, Top = Y - 7 * Scale / 2;
    for (const LabelRect &R : LabelRects(0, 0, Utf8))
      Fill(Left + R.X0 * Scale, Top + R.Y0 * Scale, Left + R.X1 * Scale, Top + R.Y1 * Scale, Index);
  }
  void Disc(int X, int Y, int Radius, uint8_t Index) {
    for (int y = Y - Radius; y <= Y + Radius; ++y)
      for (int x = X - Radius; x <= X + Radius; ++x)
        if ((x - X) * (x - X) + (y - Y) * (y - Y) <= Radius * Radius) Put(x, y, Index);
  }
  // Bottom row first, as a car set keeps it.
  std::vector<uint8_t> Stored() const {
    std::vector<uint8_t> Out;
    for (int y = Height - 1; y >= 0; --y)
      Out.insert(Out.end(), Pixels.begin() + y * 256, Pixels.begin() + (y + 1) * 256);
    return Out;
  }
};

int Luma(uint8_t Index) {
  return (PaletteRed(Index) * 3 + PaletteGreen(Index) * 6 + PaletteBlue(Index)) / 10;
}

uint8_t Shade(uint8_t First, uint8_t Count, int Step) {
  return static_cast<uint8_t>(First + std::clamp(Step, 0, Count - 1));
}
uint8_t Brightest(uint8_t First, uint8_t Count) {
  return static_cast<uint8_t>(First + Count - 1);
}

constexpr uint8_t Black = 1, White = 31, Rubber = 3;

// The livery: the body shaded from a highlight along the top, a stripe sweeping across with
// pinstripes in the accent, two number roundels, the team and engine names, a dark floor.
std::vector<uint8_t> PaintCar(const SeasonTeam &T) {
  Paint P(164, Black);
  for (int y = 0; y < 164; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t C =
          Shade(T.BodyFirst, T.BodyCount, T.BodyCount - 1 - std::abs(y - 50) * T.BodyCount / 110);
      const int Off = y - (84 + (x - 128) / 5);
      if (std::abs(Off) <= 10)
        C = Shade(T.StripeFirst, T.StripeCount,
                  T.StripeCount - 1 - std::abs(Off) * T.StripeCount / 14);
      else if (std::abs(Off) <= 12)
        C = T.Accent;
      P.Put(x, y, y < 150 ? C : y == 150 ? 6 : 2);
    }
  // The names in the stripe's shade that stands out most from the body, or in black or white
  // when none stands out enough.
  const int Body = Luma(Shade(T.BodyFirst, T.BodyCount, T.BodyCount * 2 / 3));
  uint8_t Ink = Body > 128 ? Black : White;
  int Contrast = 100;
  for (int k = 0; k < T.StripeCount; ++k) {
    const uint8_t C = Shade(T.StripeFirst, T.StripeCount, k);
    if (std::abs(Luma(C) - Body) > Contrast) Ink = C, Contrast = std::abs(Luma(C) - Body);
  }
  for (int Car = 0; Car < 2; ++Car) {
    const int X = Car ? 212 : 44;
    P.Disc(X, 32, 21, Black);
    P.Disc(X, 32, 19, White);
    const std::string Number = std::to_string(T.Numbers[static_cast<size_t>(Car)]);
    P.Text(X + 1, 32, Number, Number.size() > 1 ? 2 : 3, Black);
  }
  P.Text(128, 124, T.Name, 2, Ink);
  P.Text(128, 142, T.Engine, 1, Ink);
  return P.Stored();
}

// The helmet of driver slot k in the k-th texture of the helmet file: the team's body colour,
// its stripe, the visor, and a band in the accent, whole for the first driver and dashed for
// the second. Seven colours at most, as few as the smallest texture's tables take.
std::vector<uint8_t> PaintHelmets() {
  Paint P(180, Black);
  const FixtureLayout Layout = GameJamLayout(14, 1);
  for (size_t k = 0; k < Layout.Textures.size() && k < 28; ++k) {
    const FixtureTexture &R = Layout.Textures[k];
    const SeasonTeam &T = SeasonTeams[k / 2];
    for (int dy = 0; dy < R.Height; ++dy)
      for (int dx = 0; dx < R.Width; ++dx) {
        uint8_t C = Shade(T.BodyFirst, T.BodyCount, dy < 2 ? T.BodyCount / 3 : T.BodyCount * 2 / 3);
        if (dy >= 6 && dy <= 8) C = Brightest(T.StripeFirst, T.StripeCount);
        if (dy >= 10 && dy <= 11 && (k % 2 == 0 || dx / 6 % 2 == 0)) C = T.Accent;
        if (dx >= 28 && dx <= 45 && dy >= 3 && dy <= 8) C = dy == 4 && dx < 38 ? 14 : Rubber;
        P.Put(R.X + dx, R.Y + dy, C);
      }
  }
  return P.Stored();
}

// Each texture of a tyre file: the tread with its grooves over the sidewall, which carries a
// band of yellow lettering and the rim's edge.
std::vector<uint8_t> PaintTyre(int Index) {
  const FixtureLayout Layout = GameJamLayout(Index, 1);
  Paint P(Layout.Height, Black);
  for (const FixtureTexture &R : Layout.Textures) {
    const int Tread = R.Height * 3 / 5;
    for (int dy = 0; dy < R.Height; ++dy)
      for (int dx = 0; dx < R.Width; ++dx) {
        uint8_t C = dy == 0 ? 6 : dy < Tread ? (dx % 9 < 2 ? 2 : dy % 11 == 5 ? 5 : 4) : Rubber;
        if (dy >= Tread + 4 && dy <= Tread + 6 && dx / 5 % 3 != 2) C = 61;
        if (dy >= R.Height - 2) C = 12;
        P.Put(R.X + dx, R.Y + dy, C);
      }
  }
  return P.Stored();
}
} // namespace

CarSetRecipe MakeSeasonRecipe(uint32_t Seed, uint16_t Form, bool Tyres, bool Settings) {
  CarSetRecipe Recipe = MakeCarSetRecipe(Seed, Form, Tyres, Settings);
  CarSetData &D = Recipe.Data;
  D = CarSetData{};
  // Slots 14 to 19 never reach the game: left empty, as the editor leaves them.
  constexpr uint8_t NoseCones[14] = {0, 1, 0, 2, 1, 0, 3, 1, 0, 2, 1, 0, 1, 2};
  for (size_t i = 0; i < SeasonTeams.size(); ++i) {
    const SeasonTeam &T = SeasonTeams[i];
    SetSeasonName(D.TeamRecordA[i].data(), D.TeamRecordA[i].size(), T.Name);
    SetSeasonName(D.TeamRecordB[i].data(), D.TeamRecordB[i].size(), T.Engine);
    // The game counts power from 32719; qualifying engines run a little harder.
    D.RPower[i] = static_cast<uint16_t>(32719 + T.Power);
    D.QPower[i] = static_cast<uint16_t>(32719 + T.Power + 12 + static_cast<int>(i % 4) * 4);
    D.Fail[i] = static_cast<uint16_t>(20 + (i * 37) % 90);
    D.NoseCone[i] = NoseCones[i];
    const uint8_t Body = Shade(T.BodyFirst, T.BodyCount, T.BodyCount * 2 / 3);
    const uint8_t Stripe = Brightest(T.StripeFirst, T.StripeCount);
    D.Cockpit[i] = {Body, Stripe, T.BodyFirst};
    for (size_t k = 0; k < 16; ++k)
      D.PitCrew[i][k] = k % 4 == 2 ? Stripe : k % 4 == 3 ? T.BodyFirst : Body;
    D.PitPos[i] = static_cast<uint8_t>(i);
    D.CarNumberA[i] = T.Numbers[0];
    D.CarNumberB[i] = T.Numbers[1];
    for (size_t Car = 0; Car < 2; ++Car) {
      const size_t j = 2 * i + Car;
      SetSeasonName(D.Drivers[j].data(), D.Drivers[j].size(), T.Drivers[Car]);
      // The faster teams' drivers a little quicker, the second drivers a little behind.
      const int Pace = (T.Power - 690) / 2 - static_cast<int>(Car) * 6;
      D.QGripA[j] = static_cast<uint16_t>(12800 + 8 * Pace);
      D.QGripB[j] = static_cast<uint16_t>(12600 + 8 * Pace);
      D.GRange[j] = static_cast<uint16_t>(480 - 2 * Pace);
    }
  }
  for (size_t r = 0; r < SeasonReserves.size(); ++r) {
    const size_t j = 28 + r;
    SetSeasonName(D.Drivers[j].data(), D.Drivers[j].size(), SeasonReserves[r]);
    D.QGripA[j] = 12700;
    D.QGripB[j] = 12500;
    D.GRange[j] = 500;
  }
  // Aids, powers, damage, the switches, pit speed, weights, then the laps of 16 races.
  Recipe.GameSettings = {1,  1,  0,  0,  1,  750, 720, 1,  100, 50, 1,  0,  0,  1,  1,  505, 505,
                         71, 83, 58, 78, 65, 69,  72,  60, 45,  77, 44, 53, 71, 69, 53, 81};
  for (int i = 0; i < CarCount; ++i)
    Recipe.Pixels[static_cast<size_t>(i)] = PaintCar(SeasonTeams[static_cast<size_t>(i)]);
  Recipe.Pixels[HelmetIndex] = PaintHelmets();
  for (int i = FirstTyreIndex; i < BitmapCount; ++i)
    Recipe.Pixels[static_cast<size_t>(i)] = PaintTyre(i);
  return Recipe;
}
