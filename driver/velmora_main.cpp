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
  const int Count = static_cast<int>(Args.size());
  // Started from Explorer with what the Studio does not take (two car sets dropped onto it):
  // the window closes as the program ends, so what it said stays until a key is pressed.
  const int Wait = HostStartedAlone() && WhatDroppedStarts(Count, Argv.data()) == DroppedStart::Run;
  const int Status = FinishOutput(RunCommandLine(Count, Argv.data()));
  if (Wait) HostWaitForKey("\nPress a key to close this window.\n");
  return Status;
}
