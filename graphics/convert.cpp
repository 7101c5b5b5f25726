// convert.cpp - bitmap export (not yet written)
#include "graphics/convert.h"

int ConvertBitmap(int, const std::string &, const std::string &) {
  return 0;
}
