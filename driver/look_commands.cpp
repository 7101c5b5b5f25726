// look_commands.cpp - the car set commands on the command line
#include "driver/look_commands.h"

#include "commands/extract.h"
#include "commands/info.h"
#include "commands/pack.h"
#include "commands/palette.h"
#include "commands/sheet.h"
#include "driver/stream_reporter.h"
#include "host/signals.h"

// The commands that write catch interrupts before they start: a file is never left half
// written beside its name, and the process ends as interrupted once the command has returned.

int CommandInfo(const CommandArguments &Arguments) {
  StreamReporter Report;
  InfoRequest Request;
  Request.CarSet = Arguments.Operands[0];
  Request.Json = Arguments.Has("--json");
  // A standard output that did not take it all is told as the program ends.
  return Info(Request, Report).Done.Status;
}

int CommandSheet(const CommandArguments &Arguments) {
  StreamReporter Report;
  SheetRequest Request;
  Request.CarSet = Arguments.Operands[0];
  Request.Out = Arguments.Operands[1];
  Request.FixGreens = Arguments.Has("--fix-greens");
  Request.Scale = Arguments.Value("--scale", "1");
  Request.Force = Arguments.Has("--force");
  Request.Usage = Arguments.Usage;
  HostCatchInterrupts();
  return Sheet(Request, Report).Done.Status;
}

int CommandExtract(const CommandArguments &Arguments) {
  StreamReporter Report;
  ExtractRequest Request;
  Request.CarSet = Arguments.Operands[0];
  Request.Folder = Arguments.Operands[1];
  Request.FixGreens = Arguments.Has("--fix-greens");
  Request.Force = Arguments.Has("--force");
  Request.Cancelled = HostInterrupted;
  HostCatchInterrupts();
  return Extract(Request, Report).Done.Status;
}

int CommandPack(const CommandArguments &Arguments) {
  StreamReporter Report;
  PackRequest Request;
  Request.Folder = Arguments.Operands[0];
  Request.Out = Arguments.Operands[1];
  Request.Force = Arguments.Has("--force");
  Request.Dither = Arguments.Has("--dither");
  Request.Cancelled = HostInterrupted;
  HostCatchInterrupts();
  return Pack(Request, Report).Done.Status;
}

int CommandPalette(const CommandArguments &Arguments) {
  StreamReporter Report;
  PaletteRequest Request;
  Request.Out = Arguments.Operands[0];
  Request.Force = Arguments.Has("--force");
  HostCatchInterrupts();
  return Palette(Request, Report).Done.Status;
}
