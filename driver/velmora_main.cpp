// velmora_main.cpp - velmora: exports a Quillon car set into an installed copy of GP2
#include "driver/longopts.h"
#include "host/argv.h"
#include "host/process.h"

int main(int argc, char **argv) {
  HostStartProcess();
  std::vector<std::string> Args = HostArguments(argc, argv);
  std::vector<char *> Argv = HostArgvOf(Args);
  return RunCommandLine(static_cast<int>(Args.size()), Argv.data());
}
