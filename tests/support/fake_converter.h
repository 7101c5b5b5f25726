// fake_converter.h - test support: the settings of the stand-in converter (tests/tools)
#pragma once

#include <string>

#include "support/run.h"

// Clears every setting of the stand-in converter and has it record its calls into Record.
inline void ResetFakeConverter(const std::string &Record) {
  for (const char *Name : {"FAKE_GP2JAM_RECORD", "FAKE_GP2JAM_EXIT", "FAKE_GP2JAM_FAIL_ON",
                           "FAKE_GP2JAM_SIGNAL", "FAKE_GP2JAM_HANG"})
    UnsetEnv(Name);
  if (!Record.empty()) SetEnv("FAKE_GP2JAM_RECORD", Record);
}
