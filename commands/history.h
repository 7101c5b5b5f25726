// history.h - velmora --history <GP2 directory> and velmora --status <GP2 directory>: the runs
// recorded in VELMORA.BAK, and whether the game files are still as the newest one left them
#pragma once

#include <string>
#include <vector>

#include "backup/store.h"
#include "commands/result.h"
#include "report/report.h"

// One run of the journal as a record.
struct HistoryRun {
  int Number = 0; // RUNS/<Number>; 0 for the LAST of velmora 1.1
  std::string Time, CarSet, Options;
  std::vector<std::string> Files; // relative to the game directory, "/" between the parts
  GameMatch Match = GameMatch::NotKnown;
  std::string FirstChanged; // the path of the first file that differs, "" unless Changed
  bool FromVersion11 = false;
  bool NoBackup = false; // a run made with --no-backup, noted without a record (Number 0)
};

struct HistoryRequest {
  std::string Game; // as typed
};
struct HistoryResult {
  CommandResult Done;           // writes nothing: Files stays empty
  std::vector<HistoryRun> Runs; // newest first
  bool HasOriginal = false;     // VELMORA.BAK holds the files as before velmora
};
// The runs, newest first, a line each on standard output (Print). Refused, status 1, for a
// folder without GP2.EXE (NotFound) or a store that cannot be read whole.
HistoryResult History(const HistoryRequest &Request, Reporter &Report);

struct StatusRequest {
  std::string Game; // as typed
};
struct StatusResult {
  CommandResult Done;
  bool HasOriginal = false;
  bool Installed = false; // a run is recorded: Newest is it
  HistoryRun Newest;
  // The game files against the newest run, or against ORIGINAL when no run is recorded
  // (NotKnown when VELMORA.BAK holds no copy); FirstChanged names the first that differs.
  GameMatch Match = GameMatch::NotKnown;
  std::string FirstChanged;
};
// What is installed, a line on standard output; status 1 when a game file has changed since
// (Match Changed), 0 otherwise. Refused as History is.
StatusResult GameStatus(const StatusRequest &Request, Reporter &Report);
