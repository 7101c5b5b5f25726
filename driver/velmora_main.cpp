// velmora_main.cpp - velmora: exports a Quillon car set into an installed copy of GP2
#include "driver/longopts.h"
#include "driver/stream_reporter.h"
#include "host/argv.h"
#include "host/console.h"
#include "host/process.h"

int main(int argc, char **argv) {
  HostStartProcess();
  std::vector<std::string> Args = HostArguments(argc, argv);
  std::vector<char *> Argv = HostArgvOf(Args);
  const int Status = FinishOutput(RunCommandLine(static_cast<int>(Args.size()), Argv.data()));
  // Started from Explorer, the window closes as the program ends: what it said stays until a
  // key is pressed.
  if (HostStartedAlone()) HostWaitForKey("\nPress a key to close this window.\n");
  return Status;
}
