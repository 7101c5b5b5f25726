// restore.h - velmora --restore <GP2 directory> and --restore-original <GP2 directory>: the game
// files put back from VELMORA.BAK, every file checked before the first is written
#pragma once

#include <functional>
#include <string>

#include "commands/result.h"
#include "report/report.h"

struct RestoreRequest {
  std::string Game; // as typed
  // 0: undo the newest run recorded; 1: put back the files as they were before velmora first
  // changed them.
  int Original = 0;
  // 1 once the front end asks the restore to stop: asked when the store is open, before any
  // file is written, and when every file is in place again; none is left half restored.
  std::function<int()> Cancelled{};
};

struct RestoreResult {
  // Each file put back (FilePatched), in the order said; the refusal, whose Why is said after
  // "velmora: "; status 0 when every file is back, else 1.
  CommandResult Done;
  // The run undone (Original 0): its car set and time, and how many runs are recorded before it.
  std::string CarSet, Time;
  size_t RunsBefore = 0;
  int Interrupted = 0; // stopped for Cancelled: nothing more was said
};

// Opens the store without making one, undoes or puts back, and says each file "restored" on
// standard output (Print) with the closing lines; a refusal is one line for standard error.
RestoreResult Restore(const RestoreRequest &Request, Reporter &Report);
