// main.cpp - velmora: exports a Quillon car set into an installed copy of GP2
#include "driver/run.h"

int main(int argc, char **argv) {
  RunVelmora(argc, argv);
}
