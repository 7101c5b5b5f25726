// operations.cpp - the Studio's operations, by running velmora as a child process
#include "studio/operations.h"

#include "host/capture.h"
#include "studio/state.h"

namespace {
int RunVelmora(const StudioConfig &Config, std::vector<std::string> Args,
               const StudioReport &Report) {
  if (Config.Program.empty()) {
    Report("velmora's own program file is not known; nothing was run.");
    return -1;
  }
  Args.insert(Args.begin(), Config.Program);
  const int Status = HostRunCapturing(Config.Program, Args, Report);
  if (Status < 0) Report("velmora could not be run, or did not end normally.");
  return Status;
}
} // namespace

int StudioInstall(const StudioConfig &Config, const StudioInstallRequest &Request,
                  const StudioReport &Report) {
  std::vector<std::string> Args = {Request.CarSet, Request.Game};
  Args.insert(Args.end(), Request.Letters.begin(), Request.Letters.end());
  if (Request.DryRun) Args.push_back("--dry-run");
  if (Request.NoBackup) Args.push_back("--no-backup");
  return RunVelmora(Config, Args, Report);
}

int StudioRestore(const StudioConfig &Config, const std::string &Game, int Original,
                  const StudioReport &Report) {
  return RunVelmora(Config, {Original ? "--restore-original" : "--restore", Game}, Report);
}

int StudioExtract(const StudioConfig &Config, const std::string &CarSet, const std::string &Folder,
                  const StudioReport &Report) {
  return RunVelmora(Config, {"--extract", CarSet, Folder, "--force"}, Report);
}

int StudioPack(const StudioConfig &Config, const std::string &Folder, const std::string &Out,
               int Force, const StudioReport &Report) {
  std::vector<std::string> Args = {"--pack", Folder, Out};
  if (Force) Args.push_back("--force");
  return RunVelmora(Config, Args, Report);
}

int StudioHistory(const StudioConfig &, const std::string &, std::string &, std::string &Why) {
  Why = "this velmora keeps no journal of runs yet: only the last run can be undone";
  return 0;
}

int StudioStatus(const StudioConfig &, const std::string &, std::string &, std::string &Why) {
  Why = "this velmora does not record what is installed yet";
  return 0;
}
