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
// header and records give, every texture inside the canvas. 0 with Reason on failure.
int ParseJam(const std::vector<uint8_t> &Stored, Jam &Out, std::string &Reason);

// The file as it is stored: Plain encrypted.
std::vector<uint8_t> EncodeJam(const Jam &File);
