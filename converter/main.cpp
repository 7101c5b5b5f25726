// main.cpp - gp2jam, the converter that writes artwork into GP2 JAM files
#include "converter/gp2jam.h"

int main(int argc, char **argv) {
  return Gp2JamMain(argc, argv);
}
