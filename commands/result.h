// result.h - what every command gives back besides its messages: the files it wrote, per file,
// the refusal that stopped it, and the exit status the command line ends with
#pragma once

#include <string>
#include <vector>

#include "host/error.h"
#include "report/report.h"

struct CommandResult {
  // Each file written (or, for a dry run, that would be), as the messages name it.
  std::vector<FileOutcome> Files;
  // Why the command stopped before its work was done; None when it ran to its verdict.
  HostError Refusal;
  int Status = 0; // the command line's exit status
};
