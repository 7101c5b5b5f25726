// stream_reporter.h - the run's messages where the command line shows them: standard error, the
// dry run's report on standard output, the screen cleared before each banner
#pragma once

#include "report/report.h"

struct StreamReporter : Reporter {
  void Say(const std::string &Text) override;
  void Print(const std::string &Text) override;
  void Banner() override;
  void Usage() override;
};
