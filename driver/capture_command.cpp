// capture_command.cpp - velmora --capture on the command line
#include "driver/capture_command.h"

#include "commands/capture.h"
#include "driver/stream_reporter.h"
#include "host/signals.h"

int CommandCapture(const CommandArguments &Arguments) {
  CaptureRequest Request;
  Request.Game = Arguments.Operands[0];
  Request.Out = Arguments.Operands[1];
  Request.Force = Arguments.Has("--force");
  // An interrupt stops the capture before its one write, with nothing written.
  HostCatchInterrupts();
  Request.Cancelled = [] { return HostInterrupted(); };
  StreamReporter Report;
  return Capture(Request, Report).Done.Status;
}
