// install_run.h - one install run as its steps see it: the car set read once, the game
// directory, the options, the run's backups and its reporter; and the two steps, the data patch
// and one picture, each planned, kept in the store, then written
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "carset/carset.h"
#include "host/folder.h"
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
  // Where the temporary BMPs go: "." the working directory.
  std::string TempFolder = ".";
  int Interrupted = 0; // set when a step stopped at a safe point for Cancelled
  // The data patch got as far as the car set's directory: only then are its tyres known to the
  // run, as they were when the patch alone read the directory.
  int DirectoryReached = 0;
  // Each bitmap's JAM file as found on disk, GAMEJAMS located once for all of them.
  std::array<std::string, BitmapCount> JamPaths{};
  // GAMEJAMS as a handle, opened once the run holds the store's lock: each JAM's private copy
  // for the converter is made, checked and renamed into place through it, never by a name that
  // another program may have turned into a link meanwhile. Not open when GAMEJAMS is missing.
  HostFolder JamFolder{};
  int JamsRenamed = 0; // GAMEJAMS has names not yet synced (SettleJams)
  // The data files that were shared with another folder (hard links) and got a file of their
  // own before the patch, as their DOS names.
  std::vector<std::string> Unshared{};
  // TempFolder's names as the run found them, which no temporary BMP may take.
  std::vector<std::string> WorkNames{};
  // The game files the data patch opened, as shown, and whether it changed a byte of each.
  struct DataFile {
    std::string Shown;
    int Changed = 1;
  };
  std::vector<DataFile> DataFiles{};
  // Whether a JAM that went through the converter is to be compared with what it held: only
  // then is a JAM left byte for byte as it was told apart (JamUnchanged).
  int CompareJams = 0;
  int JamUnchanged = 0;
};

// 1 when the run is to stop here, noting it in Run.
inline int StopHere(InstallRun &Run) {
  if (!Run.Interrupted && Run.Cancelled && Run.Cancelled()) Run.Interrupted = 1;
  return Run.Interrupted;
}

// Patches the game files in Run.szGame from the car set as the options ask, or only checks the
// car set's directory when neither data nor settings are asked for: planned, the bytes it
// writes over kept in the store, then written (a dry run reports the plan). 1 on success, 0 on
// failure, PatchVersionUnknown after the detection's message.
int PatchGameFiles(InstallRun &Run);

// Exports bitmap Index (0-13 cars, 14 helmets, 15-18 tyres) of the run's car set into the JAM
// file of its game directory, kept in the store first; 1 when the converter reported success.
int ConvertBitmap(InstallRun &Run, int Index);
// After the run's last picture, before its record is completed: the JAMs' renames made durable,
// GAMEJAMS synced once for all of them. A failure is said, naming the folder.
void SettleJams(InstallRun &Run);
