// operations.h - what the Studio asks of velmora's commands: the narrow interface between the
// web front end and the install, the restore and the store (the car set writer is called
// in-process by the Save)
//
// Each reports its messages line by line through Report as they come and returns the exit
// status the command line would give. The install, the dry run, the restore and the store's
// record are the library's commands, in this process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report/report.h"

struct StudioConfig;

using StudioReport = std::function<void(const std::string &Line)>;
struct StudioJobEntry;
using StudioEvents = std::function<void(const StudioJobEntry &Entry)>;

// What an install is asked to do: the car set and the game directory, resolved, and the
// options of the command line as a record.
struct StudioInstallRequest {
  std::string CarSet;
  std::string Game;
  InstallOptions Options;
};

// Stopped at the run's next safe point once Cancelled says 1. The temporary pictures go
// through a folder of the Studio's own under the system's temporary directory, open to the
// user alone, made at the first install.
int StudioInstall(const StudioInstallRequest &Request, const std::function<int()> &Cancelled,
                  const StudioEvents &Report);
// At the Studio's start: removes the folders of temporary pictures that killed Studios left.
void StudioClearLeftPictureFolders();
// At its end: removes its own (also done at the process's exit).
void StudioRemovePictureFolder();
// Undoes the last run (Original 0) or puts back the files as before velmora (Original 1), with
// the command line's lines.
int StudioRestore(const StudioConfig &Config, const std::string &Game, int Original,
                  const StudioReport &Report);
// The store's record of runs and what is installed, as JSON built from the commands' records:
// 0 with Why when the store cannot be read whole, or Game holds no GP2.EXE.
int StudioHistory(const StudioConfig &Config, const std::string &Game, std::string &Json,
                  std::string &Why);
int StudioStatus(const StudioConfig &Config, const std::string &Game, std::string &Json,
                 std::string &Why);
