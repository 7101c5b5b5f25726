// jam_fixture.h - test support: JAM files built from the format, for installations and tests
#pragma once

#include "converter/jam_file.h"

#include <cstdint>
#include <vector>

#include "support/random.h"

// A texture of a JAM built by the tests: its rectangle on the canvas and its table size q.
struct FixtureTexture {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  int Q = 0;
};

struct FixtureLayout {
  int Height = 0; // canvas rows
  std::vector<FixtureTexture> Textures;
};

// Encrypts or decrypts a JAM file, written apart from the converter so the two can check each
// other.
std::vector<uint8_t> FixtureCrypt(std::vector<uint8_t> Bytes);

// The decrypted file for Layout: header, records (the bytes the format leaves unknown filled
// from Seed), local tables of random global indices, and a canvas holding local indices below q
// inside textures with tables, random indices inside the others and 0 outside.
std::vector<uint8_t> BuildPlainJam(const FixtureLayout &Layout, uint32_t Seed);
// The same, encrypted: a JAM file as stored.
std::vector<uint8_t> BuildJam(const FixtureLayout &Layout, uint32_t Seed);

// The layout of the game's file for bitmap Index: 0-13 the car files (one 256 x 164 texture,
// q 200 to 216), 14 HELMETS1, 15 B1FTR, 16 B2FTR, 17 B1RTR, 18 B2RTR (the first texture as the
// game has it, the others laid out beside it without overlap).
FixtureLayout GameJamLayout(int Index, uint32_t Seed);

// A JAM file shaped like the game's file for bitmap Index (0-13 cars, 14 helmets, 15-18 tyres),
// encrypted, with records, tables and canvas filled from Seed.
std::vector<uint8_t> BuildGameJam(int Index, uint32_t Seed);

// An uncompressed 8-bit BMP with the game palette as colour table: Pixels top row first, Width
// bytes each; Gap spare bytes between the colour table and the pixels (bfOffBits counts them).
std::vector<uint8_t> BuildBmp(int Width, int Height, const std::vector<uint8_t> &Pixels,
                              uint32_t Gap = 0);

// A 256-pixel-wide picture of Height rows, top row first, every index drawn from Seed.
std::vector<uint8_t> RandomPicture(int Height, uint32_t Seed);

// ParseJamInPlace on a copy of Stored, for the tests that keep their bytes.
int ParseJam(const std::vector<uint8_t> &Stored, Jam &Out, std::string &Reason);
