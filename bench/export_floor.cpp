// export_floor.cpp - the least a whole export can do, as a program of its own
//
//     export_floor <Car Set> <GP2 directory>
//
// Run from the directory that holds GP2JAM, as velmora is; process_compare runs it against
// velmora on the same files.
#include <cstdio>
#include <string>

#include "floor.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: export_floor <Car Set> <GP2 directory>\n");
    return 2;
  }
  std::string Reason;
  if (!ExportFloor(argv[1], argv[2], Reason)) {
    std::fprintf(stderr, "export_floor: %s\n", Reason.c_str());
    return 1;
  }
  return 0;
}
