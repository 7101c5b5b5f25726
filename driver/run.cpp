// run.cpp - the install run on the command line
#include "driver/run.h"

#include <cstdio>
#include <cstring>

#include "carset/carset.h"
#include "commands/install.h"
#include "driver/stream_reporter.h"
#include "host/signals.h"

namespace {

// --quiet: no screen clearing, no banner and no usage; a line for each game file changed, the
// messages that say what went wrong, and the verdict.
struct QuietReporter : StreamReporter {
  void Say(const std::string &Text) override {
    // Said instead as the file's own line.
    if (Text.starts_with("Game : ") || Text.ends_with(" Patched!\n\n")) return;
    StreamReporter::Say(Text);
  }
  void Banner() override {}
  void Usage() override {}
  void File(const FileOutcome &Done) override {
    if (Done.Kind == FilePatched) StreamReporter::Say(Done.Shown + " patched\n");
  }
};

// The run names the converter and itself as a POSIX host spells them; on Windows the files a
// user sees beside velmora.exe are named instead. Passes every other event on as it is.
struct HostNamedReporter : Reporter {
  Reporter &Inner;
  explicit HostNamedReporter(Reporter &To) : Inner(To) {}
  void Say(const std::string &Text) override {
#ifdef _WIN32
    const std::string Posix = "put gp2jam in the working directory as GP2JAM, or beside velmora ";
    const size_t At = Text.find(Posix);
    if (Text.starts_with("No converter: ") && At != std::string::npos) {
      Inner.Say(Text.substr(0, At) + "put gp2jam.exe in the working directory, or beside " +
                "velmora.exe " + Text.substr(At + Posix.size()));
      return;
    }
#endif
    Inner.Say(Text);
  }
  void Print(const std::string &Text) override {
    Inner.Print(Text);
  }
  void Banner() override {
    Inner.Banner();
  }
  void Usage() override {
    Inner.Usage();
  }
  void File(const FileOutcome &Done) override {
    Inner.File(Done);
  }
};

int EndWithUsage(Reporter &Report, const char *szMessage) {
  Report.Say(szMessage);
  Report.Usage();
  return 1;
}
} // namespace

void ScanOptions(int argc, char **argv, InstallOptions *Options) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') continue;
    switch (argv[i][1]) {
    case 'D':
    case 'd':
      Options->PatchData = 0;
      break;
    case 'C':
    case 'c':
      Options->PatchCars = 0;
      break;
    case 'H':
    case 'h':
      Options->PatchHelmets = 0;
      break;
    case 'T':
    case 't':
      Options->PatchTyres = 0;
      break;
    case 'G':
    case 'g':
      Options->PatchGameSettings = 0;
      break;
    case 'F':
    case 'f':
      Options->FixGreens = 1;
      break;
    default:
      break;
    }
  }
}

int RunVelmora(int argc, char **argv, InstallOptions Options) {
  StreamReporter Loud;
  QuietReporter Quiet;
  HostNamedReporter Report(Options.Quiet ? static_cast<Reporter &>(Quiet) : Loud);
  Report.Banner();
  if (argc > 1 && (!std::strcmp(argv[1], "-?") || !std::strcmp(argv[1], "/?")))
    return EndWithUsage(Report, "");
  ScanOptions(argc, argv, &Options);
  if (!Options.PatchData && !Options.PatchCars && !Options.PatchHelmets && !Options.PatchTyres &&
      !Options.PatchGameSettings)
    return EndWithUsage(Report, "Nothing To Do!\n");
  if (argc < 3) return EndWithUsage(Report, "Command Line Argument(s) Missing!\n");

  CarSet Set;
  InstallRequest Request;
  Request.Read = ReadCarSet(argv[1], &Set);
  Request.Set = &Set;
  Request.Game = argv[2];
  Request.Options = Options;
  Request.Cancelled = HostInterrupted;
  // From here on an interrupt waits for a safe point: no game file is left half-written.
  HostCatchInterrupts();
  const InstallResult Result = Install(Request, Report);
  if (Result.End == InstallInterrupted) HostEndIfInterrupted();
  if (Result.End == InstallEndedWithUsage) Report.Usage();
  return Result.Status();
}
