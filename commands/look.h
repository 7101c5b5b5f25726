// look.h - what the car set commands share: the car set, checked and read; CARSET.TOML over it;
// their inputs read within bounds and their outputs written only where they may be
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "carset/carset.h"
#include "carset/layout.h"

// A car set read for looking at: the value read once, with its data and settings picked out.
struct LookCarSet : CarSet, CarSetValues {};

// How a damaged trailer is met: shown under a warning, or refused unless forced.
enum TrailerRule { WarnOnDamage, RefuseDamage, ForceDamage };

// Identifies the car set, checks its trailer by Rule, and reads its directory, driver-zero
// byte, data sections and settings block. Every section it reads, and with WithBitmaps every
// bitmap, must lie inside the file before the trailer. 0 after printing why not.
int ReadLookCarSet(const std::string &Path, TrailerRule Rule, int WithBitmaps, LookCarSet *Set);

// CARSET.TOML of a car set read for looking at, and read back over one.
std::string CarSetToml(const LookCarSet &Set);
int ReadCarSetToml(const std::string &Path, const std::string &Text, const LookCarSet *Source,
                   int TyrePictures, CarSetValues *Values, std::vector<std::string> *Errors);

// Why Path cannot take a command's output, "" when it can: nothing there yet, or a regular file
// that is not one of Inputs, replaced only with Replace (--force). A folder, a link, a device or
// a pipe is never written.
std::string OutputRefusal(const std::string &Path, int Replace,
                          const std::vector<std::string> &Inputs);

// Reads a whole input file of at most Most bytes, its size checked before anything is
// allocated; 0 with "<Path> - <why>" added to Faults.
int ReadBoundedInput(const std::string &Path, int64_t Most, std::vector<uint8_t> *Bytes,
                     std::vector<std::string> *Faults);
