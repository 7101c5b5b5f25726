// operations.h - what the Studio asks of velmora's commands: the narrow interface between the
// web front end and the install, the restore, the store and the car set writer
//
// Each reports its messages line by line through Report as they come and returns the exit
// status the command line would give. For now they run velmora itself (StudioConfig::Program)
// as a child process, so that a fault in one cannot take the server down and each keeps its
// own messages; the install as a function of the library takes their place once it exists.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct StudioConfig;

using StudioReport = std::function<void(const std::string &Line)>;

// What an install is asked to do: the option letters of the command line (-C, -H, -T, -D, -G,
// -F) and the long modifiers.
struct StudioInstallRequest {
  std::string CarSet; // resolved paths
  std::string Game;
  std::vector<std::string> Letters; // "-C", "-F"...
  int DryRun = 0;
  int NoBackup = 0;
};

int StudioInstall(const StudioConfig &Config, const StudioInstallRequest &Request,
                  const StudioReport &Report);
// Undoes the last run (Original 0) or puts back the files as before velmora (Original 1).
int StudioRestore(const StudioConfig &Config, const std::string &Game, int Original,
                  const StudioReport &Report);
// Writes the car set's pictures, CARSET.TOML and SOURCE.GP2 into the new folder Folder.
int StudioExtract(const StudioConfig &Config, const std::string &CarSet, const std::string &Folder,
                  const StudioReport &Report);
// Builds the car set Out from the folder; Force replaces an existing Out.
int StudioPack(const StudioConfig &Config, const std::string &Folder, const std::string &Out,
               int Force, const StudioReport &Report);

// The store's record of runs and what is installed: 0 with Why where this build keeps none
// (the journal of runs is not part of it yet).
int StudioHistory(const StudioConfig &Config, const std::string &Game, std::string &Json,
                  std::string &Why);
int StudioStatus(const StudioConfig &Config, const std::string &Game, std::string &Json,
                 std::string &Why);
