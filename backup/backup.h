// backup.h - VELMORA.BAK in the game directory: the files as they were before velmora first
// changed them (ORIGINAL) and before its latest run (LAST), each snapshot with a manifest
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/report.h"

inline constexpr const char *BackupFolderName = "VELMORA.BAK";
inline constexpr const char *ManifestName = "MANIFEST.TXT";

// A game file about to be written: its path as built for messages, and as found on disk.
struct GameFileName {
  std::string Shown;
  std::string Path;
};

// One line of a manifest: a file's size, SHA-256 and path relative to the game directory,
// with "/" between its parts.
struct ManifestEntry {
  int64_t Size = 0;
  std::string Hash;
  std::string RelativePath;
};
struct Manifest {
  std::string CarSet; // LAST only: the car set of that run, as typed, and its time (UTC)
  std::string Time;
  std::vector<ManifestEntry> Entries;
};

// What one run has kept so far, owned by the run. LAST is built as LAST.NEW until its first
// file is in, then takes the place of the previous run's LAST.
struct BackupRun {
  std::string Game;
  int NoBackup = 0;
  int DryRun = 0;
  std::vector<std::string> Expected;
  int Started = 0; // this run has kept a file in LAST, so that LAST undoes it
  int OriginalRead = 0;
  Manifest Original;
  Manifest Last;
};

// Keeps each of Files in VELMORA.BAK of szGame before this run's first write to it: into
// ORIGINAL when that has no copy of it yet, and into LAST, which the first call of a run starts
// anew. Does nothing with backups off; in a dry run only checks that the folder could be
// made. 1 when all are kept; otherwise 0 after "Couldn't Back Up %s!" with the file's Shown
// path, and the files are not to be written.
int BackUpGameFiles(BackupRun &Run, Reporter &Report, const std::string &szFileName,
                    const std::string &szGame, const std::vector<GameFileName> &Files);
// The files that the run is going to write after its first: they are kept in the batch of the
// first BackUpGameFiles of the run, which saves a sync and a manifest for each. One that cannot
// be kept then is tried again, and reported, by its own BackUpGameFiles.
void ExpectGameFiles(BackupRun &Run, const std::vector<GameFileName> &Files);

// The snapshot folder Snapshot ("ORIGINAL" or "LAST") of the game directory szGame.
std::string SnapshotFolder(const std::string &szGame, const char *Snapshot);
// Reads the manifest of a snapshot folder; 0 when there is none or it cannot be read.
int ReadManifest(const std::string &Folder, Manifest &Out);
std::string ManifestText(const Manifest &In);
// The path of a manifest's file under Root (a snapshot folder or the game directory).
std::string PathUnder(const std::string &Root, const std::string &RelativePath);

// Checks every file of the snapshot against Entries (present, same size, same hash); 1 when
// all match, else 0 with Reason naming the first that does not.
int VerifySnapshot(const std::string &Folder, const std::vector<ManifestEntry> &Entries,
                   std::string &Reason);
// Puts the snapshot's copies of Entries back over the game files, each made writable first as
// the install does: all written beside their names, synced, then each renamed into place. 0 with
// Reason when a copy could not be made, and then no game file has changed.
int RestoreSnapshot(const std::string &Folder, const std::string &szGame,
                    const std::vector<ManifestEntry> &Entries, std::string &Reason);
