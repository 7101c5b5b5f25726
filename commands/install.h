// install.h - the install run: a car set into a GP2 installation, as one function
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "carset/carset.h"
#include "report/report.h"

struct InstallRequest {
  const CarSet *Set = nullptr; // read by the caller, with the result of its read
  CarSetReadResult Read = CarSetReadOk;
  std::string Game; // the GP2 directory as given
  InstallOptions Options;
  // Where the temporary BMPs go on their way to the converter: "." the working directory, as
  // the command line has it; a front end may give a folder of its own.
  std::string TempFolder = ".";
  // Asked at each safe point; 1 stops the run there. Null: never.
  std::function<int()> Cancelled;
  // Runs the converter found (its path) with these arguments, 0 for success, -1 with Why when
  // it did not start. Null: the program is started through the host.
  std::function<int(const std::string &Program, const std::vector<std::string> &Args,
                    std::string *Why)>
      Convert;
};

// How the run ended.
enum InstallEnd {
  InstallFinished,       // the verdict has been said
  InstallEndedWithUsage, // a car set or a game version that cannot be used: the usage follows
  InstallRefused,        // refused before any write, the reason said (no converter, say)
  InstallInterrupted,    // stopped at a safe point for Cancelled
};

struct InstallResult {
  InstallEnd End = InstallFinished;
  int NotAllPatched = 0;
  int BackupsMade = 0;  // the run kept files that --restore puts back
  int DataPatched = -1; // the data patch's result, -1 when it was not asked for
  // The store could not complete the run's record: the run is to be undone with --restore.
  int RecordNotCompleted = 0;
  std::vector<FileOutcome> Files;
  // The exit status the command line ends with.
  int Status() const { return End == InstallFinished ? NotAllPatched || RecordNotCompleted : 1; }
};

// Runs the install that Request asks for; every message goes through Report.
InstallResult Install(const InstallRequest &Request, Reporter &Report);
