// gp2jam_main.cpp - gp2jam, the converter that writes artwork into GP2 JAM files
#include "converter/gp2jam.h"
#include "host/argv.h"
#include "host/process.h"

int main(int argc, char **argv) {
  HostStartProcess();
  std::vector<std::string> Args = HostArguments(argc, argv);
  std::vector<char *> Argv = HostArgvOf(Args);
  return Gp2JamMain(static_cast<int>(Args.size()), Argv.data());
}
