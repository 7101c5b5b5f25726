// run.h - one install run as the data patch and the picture export see it: the car set read
// once, the game directory, the options, the run's backups and its reporter
#pragma once

#include <array>
#include <functional>
#include <string>

#include "backup/backup.h"
#include "carset/carset.h"
#include "report/report.h"

struct InstallRun {
  const CarSet &Set;
  std::string szGame;
  const InstallOptions &Options;
  BackupRun &Backup;
  Reporter &Report;
  // 1 once the front end asks the run to stop at its next safe point.
  std::function<int()> Cancelled{};
  // The converter: its path as found, and how it is run (the program through the host unless
  // a caller puts something else in its place). 0 when it reported success, -1 with Why when
  // it did not start.
  std::string Converter{};
  std::function<int(const std::string &Program, const std::vector<std::string> &Args,
                    std::string *Why)>
      Convert{};
  int Interrupted = 0; // set when a step stopped at a safe point for Cancelled
  // The data patch got as far as the car set's directory: only then are its tyres known to the
  // run, as they were when the patch alone read the directory.
  int DirectoryReached = 0;
  // Each bitmap's JAM file as found on disk, GAMEJAMS located once for all of them.
  std::array<std::string, BitmapCount> JamPaths{};
  // The working directory's names as the run found them, which no temporary BMP may take.
  std::vector<std::string> WorkNames{};
  std::vector<std::string> DataFiles{}; // the game files the data patch opened, as shown
};

// 1 when the run is to stop here, noting it in Run.
inline int StopHere(InstallRun &Run) {
  if (!Run.Interrupted && Run.Cancelled && Run.Cancelled()) Run.Interrupted = 1;
  return Run.Interrupted;
}
