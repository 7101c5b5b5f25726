// fake_converter.h - test support: the settings of the stand-in converter (tests/tools)
#pragma once

#include <string>

#include "host/folder.h"
#include "support/run.h"

// The converter gets a private copy of each JAM, beside it under the temporary name: a "-J"
// argument with that name's ending taken off, so that a test compares the JAM it stands for;
// anything else is marked, so that a call on the game's own JAM fails the comparison.
inline std::string JamOfPrivateCopy(const std::string &Arg) {
  if (Arg.rfind("-J", 0) != 0) return Arg;
  const size_t Cut = Arg.rfind(".velmora-");
  const size_t Leaf = Arg.find_last_of("/\\");
  if (Cut == std::string::npos ||
      !HostIsBesideName(Arg.substr(Leaf == std::string::npos ? 2 : Leaf + 1)))
    return "(the game's own file) " + Arg;
  return Arg.substr(0, Cut);
}

// Clears every setting of the stand-in converter and has it record its calls into Record.
inline void ResetFakeConverter(const std::string &Record) {
  for (const char *Name :
       {"FAKE_GP2JAM_RECORD", "FAKE_GP2JAM_EXIT", "FAKE_GP2JAM_FAIL_ON", "FAKE_GP2JAM_SIGNAL",
        "FAKE_GP2JAM_HANG", "FAKE_GP2JAM_WRITE", "FAKE_GP2JAM_SWAP"})
    UnsetEnv(Name);
  if (!Record.empty()) SetEnv("FAKE_GP2JAM_RECORD", Record);
}
