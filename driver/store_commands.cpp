// store_commands.cpp - the store's commands on the standard streams; a restore holds interrupts
// until every file is in place, then ends the process as interrupted
#include "driver/store_commands.h"

#include "commands/history.h"
#include "commands/restore.h"
#include "driver/stream_reporter.h"
#include "host/signals.h"

namespace {
int RestoreCommand(const CommandArguments &Arguments, int Original) {
  StreamReporter Report;
  RestoreRequest Request;
  Request.Game = Arguments.Operands[0];
  Request.Original = Original;
  Request.Cancelled = HostInterrupted;
  HostCatchInterrupts();
  const RestoreResult Result = Restore(Request, Report);
  if (Result.Interrupted) HostEndIfInterrupted();
  return Result.Done.Status;
}
} // namespace

int CommandRestore(const CommandArguments &Arguments) {
  return RestoreCommand(Arguments, 0);
}

int CommandRestoreOriginal(const CommandArguments &Arguments) {
  return RestoreCommand(Arguments, 1);
}

int CommandHistory(const CommandArguments &Arguments) {
  StreamReporter Report;
  return History({Arguments.Operands[0]}, Report).Done.Status;
}

int CommandStatus(const CommandArguments &Arguments) {
  StreamReporter Report;
  return GameStatus({Arguments.Operands[0]}, Report).Done.Status;
}
