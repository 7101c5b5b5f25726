// look.h - what the read-only commands (--info, --sheet, --extract) share: their arguments and
// the car set, checked and read
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "carset/carset.h"
#include "carset/layout.h"

// A command's arguments after the command itself: the operands (those not beginning with
// "--") in order, and the options it knows. An option listed in WithValue takes the next
// argument as its value.
struct LookArguments {
  std::vector<std::string> Operands;
  std::vector<std::string> Flags;
  std::vector<std::pair<std::string, std::string>> Values;
  int Has(const std::string &Flag) const;
  // The value given with Option, or Default.
  std::string Value(const std::string &Option, const std::string &Default) const;
};

// Splits argv (argv[0] the program; the option Command, "--info" and so on, anywhere). 0 after
// printing a message naming the command when an option is unknown, lacks its value, or the
// operands are not Operands many.
int SplitLookArguments(int argc, char **argv, const std::string &Command,
                       const std::vector<std::string> &Known,
                       const std::vector<std::string> &WithValue, size_t Operands,
                       LookArguments *Arguments);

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
