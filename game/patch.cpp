// patch.cpp - the data patch driver (not yet written)
#include "game/patch.h"

int PatchGameFiles(const std::string &, const std::string &) {
  return 0;
}
