// jam_file.h - a JAM file decrypted, its header and texture records read and checked
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int JamCanvasWidth = 256;
inline constexpr size_t JamHeaderSize = 4;
inline constexpr size_t JamRecordSize = 32;

struct JamTexture {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  int Q = 0;              // entries in each of the four local palette tables; 0: none
  size_t TableOffset = 0; // table 0 in the plain file, tables 1 to 3 right after it
};

struct Jam {
  std::vector<uint8_t> Plain; // the whole file, decrypted
  int Height = 0;             // canvas rows of JamCanvasWidth pixels
  std::vector<JamTexture> Textures;
  size_t CanvasOffset = 0; // in Plain; the canvas runs to the end, top row first
};

// Decrypts Stored and checks its structure: 1 to 256 textures, the length exactly what the
// header and records give, every texture inside the canvas. Stored's bytes become Out.Plain,
// Stored is left empty; 0 with Reason on failure, Stored then as it was.
int ParseJamInPlace(std::vector<uint8_t> &Stored, Jam &Out, std::string &Reason);

// As many of a stored JAM's first bytes as CheckJamLength needs at most: its header and the
// most texture records there can be.
inline constexpr size_t JamLargestHead = JamHeaderSize + JamRecordSize * 256;
// Whether a stored JAM file of Length bytes, whose first bytes are StoredHead (all of them, or at
// least JamLargestHead), has the length its header and records give, with its canvas's Height:
// so a file is checked before it is read whole. 0 with ParseJamInPlace's Reason otherwise.
int CheckJamLength(const std::vector<uint8_t> &StoredHead, uint64_t Length, int &Height,
                   std::string &Reason);

// The file as it is stored: File.Plain, encrypted, becomes Stored and File is left empty.
void EncodeJamInPlace(Jam &File, std::vector<uint8_t> &Stored);
