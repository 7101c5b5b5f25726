// report.h - what an install run is asked for, and how it tells what it does: the options as a
// record and the reporter that every message of the run goes through
#pragma once

#include <cstdint>
#include <string>

// The option letters and the run's modifiers, fixed before the run starts.
struct InstallOptions {
  uint8_t PatchData = 1;
  uint8_t PatchGameSettings = 1;
  uint8_t PatchCars = 1;
  uint8_t PatchHelmets = 1;
  uint8_t PatchTyres = 1;
  uint8_t FixGreens = 0;
  uint8_t DryRun = 0;   // check and report only
  uint8_t NoBackup = 0; // keep no copy in VELMORA.BAK
  uint8_t Quiet = 0;    // the command line's: no banner, no screen clearing, a line a file
};

// What became of one game file. FileUnchanged: patched, and it held those bytes already.
// FileWritten: a file a look command made or replaced whole (a sheet, a car set, a palette).
enum FileOutcomeKind { FilePatched, FileNotPatched, FileWouldPatch, FileUnchanged, FileWritten };
struct FileOutcome {
  std::string Shown; // the path as the messages build it
  FileOutcomeKind Kind = FileNotPatched;
};

// The run's messages. The command line prints them as they stand; another front end renders
// the same events its own way.
struct Reporter {
  virtual ~Reporter() = default;
  // Whole lines for standard error, as the run words them.
  virtual void Say(const std::string &Text) = 0;
  // The dry run's report, for standard output.
  virtual void Print(const std::string &Text) = 0;
  // The screen cleared and the banner shown anew.
  virtual void Banner() = 0;
  virtual void Usage() = 0;
  // A game file done with; the messages about it have been said.
  virtual void File(const FileOutcome &) {}
};
