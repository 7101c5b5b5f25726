// argv.cpp - the command line on a POSIX host: the arguments come split already
#include "host/argv.h"

std::vector<std::string> HostArguments(int argc, char **argv) {
  return std::vector<std::string>(argv, argv + argc);
}
