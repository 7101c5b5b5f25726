// stream_reporter.h - the command line's messages where it shows them: standard error, the
// reports on standard output, the screen cleared before each banner; and standard output's end
#pragma once

#include <string>

#include "report/report.h"

struct StreamReporter : Reporter {
  void Say(const std::string &Text) override;
  // A write that fails is remembered for FinishOutput.
  void Print(const std::string &Text) override;
  void Banner() override;
  void Usage() override;
};

// Text on standard output, as StreamReporter::Print writes it.
void PrintOutput(const std::string &Text);

// Flushes and closes standard output, once, as the program ends: Status when every write to it
// went through, else 1 after "velmora: cannot write the output: <reason>" on standard error.
int FinishOutput(int Status);
