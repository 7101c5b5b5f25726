// pack.h - velmora --pack <folder> <Car Set> [--force] [--dither], and the car set writer
// behind it and the Studio's Save
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "carset/carset.h"
#include "commands/result.h"

struct LookCarSet;

// What a car set is built from: either a folder laid out as --extract writes it (Folder), or a
// car set already read (Source) with its values as edited and the picture files dropped on it.
struct PackInput {
  std::string Folder;
  const LookCarSet *Source = nullptr; // when set, Folder is not read
  CarSetValues Values;                // with Source: every value of the car set to build
  // With Source: a PNG or BMP file's bytes by bitmap index, in place of that picture.
  std::map<int, std::vector<uint8_t>> Dropped;
  int Dither = 0; // mapped pictures dithered
  // The car set to be written, for the messages; when not empty it is checked as an output:
  // never one of the inputs, nor anything but a regular file, replaced only with Force.
  std::string Output;
  int Force = 0;
};

struct PackResult {
  CommandResult Done;
  std::vector<uint8_t> Bytes; // the car set, its trailer valid; empty after a refusal
  CarSetDirectory Directory;
  int OverSource = 0; // built over SOURCE.GP2 (or Source), not fresh
  // For each picture whose colours were mapped, how: a line each, with its line end.
  std::vector<std::string> Mappings;
};

// The car set's bytes, built in memory; nothing is written. Every fault is said through
// Report, with the count of them; Done.Refusal holds the first one's kind and every fault's
// line.
PackResult PackCarSet(const PackInput &Input, Reporter &Report);

// "<Out> - Car set written: version 160, with tyres, ..." with its line end, for a car set
// built by PackCarSet and written as Out.
std::string CarSetWrittenLine(const std::string &Out, const PackResult &Packed);

struct PackRequest {
  std::string Folder;
  std::string Out;
  int Force = 0;
  int Dither = 0;
  // Asked before the car set is written; once it says 1 nothing is.
  std::function<int()> Cancelled = [] { return 0; };
};

// PackCarSet from the folder, then Out replaced at once with the car set.
PackResult Pack(const PackRequest &Request, Reporter &Report);
