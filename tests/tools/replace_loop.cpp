// replace_loop.cpp - replaces the file named first with 8 MiB of one content, then of another,
// without end; creates the file named second once the first replacement is done. For the tests
// of an interrupt during a replacement.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/replace.h"

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  const std::vector<uint8_t> Old(8 << 20, 0x11), New(8 << 20, 0x22);
  std::string Reason;
  for (long i = 0;; ++i) {
    if (!HostReplaceFile(argv[1], i % 2 ? Old : New, Reason)) {
      std::fprintf(stderr, "%s\n", Reason.c_str());
      return 1;
    }
    if (i == 0)
      if (std::FILE *Started = std::fopen(argv[2], "wb")) std::fclose(Started);
  }
}
