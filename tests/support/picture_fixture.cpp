// picture_fixture.cpp - test support: pictures in the forms paint programs save
#include "support/picture_fixture.h"

#include <cmath>
// The PNG writer, private to this file so that no other copy of it can clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "host/bytes.h"
#include "picture/palette.h"
#include "support/jam_fixture.h"
#include "support/random.h"

Rgb ColoursOf(const std::vector<uint8_t> &Indexes) {
  Rgb Colours;
  for (uint8_t Index : Indexes)
    Colours.push_back(GamePalette[Index]);
  return Colours;
}

std::vector<uint8_t> BuildTruecolourBmp(int Width, int Height, const Rgb &Colours, int BitCount) {
  const int Rows = Height < 0 ? -Height : Height;
  const size_t Bytes = static_cast<size_t>(BitCount / 8);
  const size_t Stride = (static_cast<size_t>(Width) * Bytes + 3) / 4 * 4;
  std::vector<uint8_t> File(54 + Stride * static_cast<size_t>(Rows), 0);
  File[0] = 'B';
  File[1] = 'M';
  PutU32(&File[2], static_cast<uint32_t>(File.size()));
  PutU32(&File[10], 54);
  PutU32(&File[14], 40);
  PutU32(&File[18], static_cast<uint32_t>(Width));
  PutU32(&File[22], static_cast<uint32_t>(Height));
  PutU16(&File[26], 1);
  PutU16(&File[28], static_cast<uint16_t>(BitCount));
  for (int Row = 0; Row < Rows; ++Row) {
    const int From = Height < 0 ? Row : Rows - 1 - Row;
    for (int Col = 0; Col < Width; ++Col) {
      const uint32_t C = Colours[static_cast<size_t>(From * Width + Col)];
      uint8_t *P = &File[54 + Stride * static_cast<size_t>(Row) + Bytes * static_cast<size_t>(Col)];
      P[0] = static_cast<uint8_t>(C);
      P[1] = static_cast<uint8_t>(C >> 8);
      P[2] = static_cast<uint8_t>(C >> 16);
      if (Bytes == 4) P[3] = 0xFF;
    }
  }
  return File;
}

std::vector<uint8_t> BuildBmpWithTable(int Width, int Height, const std::vector<uint8_t> &Pixels,
                                       const Rgb &Table) {
  std::vector<uint8_t> File = BuildBmp(Width, Height, Pixels);
  PutU32(&File[46], static_cast<uint32_t>(Table.size()));
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t C = i < Table.size() ? Table[i] : 0;
    File[54 + 4 * i] = static_cast<uint8_t>(C);
    File[55 + 4 * i] = static_cast<uint8_t>(C >> 8);
    File[56 + 4 * i] = static_cast<uint8_t>(C >> 16);
  }
  return File;
}

namespace {
void Append(void *Context, void *Data, int Size) {
  auto *Out = static_cast<std::vector<uint8_t> *>(Context);
  const auto *Bytes = static_cast<const uint8_t *>(Data);
  Out->insert(Out->end(), Bytes, Bytes + Size);
}
} // namespace

std::vector<uint8_t> BuildPng(int Width, int Height, const Rgb &Colours, int Channels,
                              uint32_t Seed) {
  FixtureRandom Random(Seed);
  std::vector<uint8_t> Samples;
  for (uint32_t C : Colours) {
    Samples.push_back(static_cast<uint8_t>(C >> 16));
    if (Channels == 1) continue;
    Samples.push_back(static_cast<uint8_t>(C >> 8));
    Samples.push_back(static_cast<uint8_t>(C));
    if (Channels == 4) Samples.push_back(Random.Byte());
  }
  std::vector<uint8_t> Png;
  stbi_write_png_to_func(Append, &Png, Width, Height, Channels, Samples.data(), Width * Channels);
  return Png;
}

namespace {
double Squared(uint32_t A, uint32_t B) {
  const double R1 = (A >> 16) & 0xFF, G1 = (A >> 8) & 0xFF, B1 = A & 0xFF;
  const double R2 = (B >> 16) & 0xFF, G2 = (B >> 8) & 0xFF, B2 = B & 0xFF;
  const double Mean = (R1 + R2) / 2;
  return (2 + Mean / 256) * (R1 - R2) * (R1 - R2) + 4 * (G1 - G2) * (G1 - G2) +
         (2 + (255 - Mean) / 256) * (B1 - B2) * (B1 - B2);
}
} // namespace

double ReferenceDistance(uint32_t A, uint32_t B) {
  return std::sqrt(Squared(A, B));
}

uint8_t ReferenceNearest(uint32_t Colour) {
  int Best = 0;
  for (int i = 1; i < 256; ++i)
    // Exact in doubles: the weights are multiples of 1/512.
    if (Squared(Colour, GamePalette[static_cast<size_t>(i)]) <
        Squared(Colour, GamePalette[static_cast<size_t>(Best)]))
      Best = i;
  return static_cast<uint8_t>(Best);
}
