// backup.h - the install run's way into the store (backup/store.h): a session owned by the
// run, opened and locked by the first file it keeps, its record completed at the run's end
#pragma once

#include <string>
#include <vector>

#include "backup/store.h"
#include "report/report.h"

// A game file about to be written: its path as built for messages, and as found on disk.
struct GameFileName {
  std::string Shown;
  std::string Path;
};

// What one run has kept so far, owned by the run.
struct BackupRun {
  std::string Game;
  int NoBackup = 0;
  int DryRun = 0;
  std::string Options; // as the record shows them ("-C -F")
  std::string CarSet;  // the car set's path, for the note of a --no-backup run
  std::vector<GameFileName> Expected;
  int Started = 0; // the run has a record, so that --restore undoes it
  int Refused = 0; // the store refused a backup: the run writes nothing more
  int Opened = 0;
  int NotCompleted = 0; // its record could not be completed, and keeps every backup it names
  // GP2.EXE's and F1GSTATE.SAV's mode and owner as the run found them, before it made them
  // writable: relative path and HostAccessOf.
  std::vector<std::pair<std::string, std::string>> AccessBefore;
  StoreSession Session;
};

// Opens the store of Run.Game for the run, waiting for its lock, before the run reads a game
// file: what it reads then stays as it is until the run ends. With backups off it takes the
// same lock without opening the store (GameLockOf), in a dry run shared. 0 after the reason
// ("another velmora is working on <dir>", a damaged store), and then the run is to write nothing.
int OpenBackupRun(BackupRun &Run, Reporter &Report);
// Keeps each of Files in VELMORA.BAK of szGame before this run's first write to it, in the
// run's record (RecordRun); the first call opens the store, waiting for its lock, and records
// the files ExpectGameFiles named with its own. Does nothing with backups off; in a dry run
// only checks them (CheckRun). 1 when all are kept; otherwise 0 after "Couldn't Back Up %s!"
// and the reason (or "another velmora is working on <dir>"), and from then on no file of the
// run is to be written.
int BackUpFiles(BackupRun &Run, Reporter &Report, const std::string &szFileName,
                const std::vector<PlannedFile> &Files);
// The same for files the run replaces whole by a new file renamed over them (the JAMs).
int BackUpGameFiles(BackupRun &Run, Reporter &Report, const std::string &szFileName,
                    const std::string &szGame, const std::vector<GameFileName> &Files);
// The files that the run is going to replace after its first write: they go into the record
// of its first BackUpFiles, which saves a sync for each.
void ExpectGameFiles(BackupRun &Run, const std::vector<GameFileName> &Files);
// After the run's last write, also after a failure or an interrupt: completes the record
// (CompleteRun). 1 when the run changed nothing, and then no record stays; a record that
// cannot be completed is said, and sets NotCompleted (the run is then to be undone with
// --restore, never said to have changed nothing).
// With backups off, notes the run in the store when it is there and Done has a file patched
// (NoteNoBackupRun).
int FinishBackupRun(BackupRun &Run, Reporter &Report, const std::vector<FileOutcome> &Done = {});
