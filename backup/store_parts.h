// store_parts.h - what the store's reading, recording, undo and matching share: its layout on
// disk, the checks on the way to a file, and new files renamed into place in batches
#pragma once

#include <string>
#include <vector>

#include "backup/store.h"
#include "host/error.h"
#include "host/guard.h"

inline constexpr const char *StoreLockName = "LOCK";
inline constexpr const char *StoreRunsName = "RUNS";
inline constexpr const char *StoreOriginalName = "ORIGINAL";

// Path relative to the game directory, "/" between its parts, in the case found on disk.
std::string RelativeTo(const std::string &Game, const std::string &Path);
// The folder part of Path, its last separator kept.
std::string ParentOf(const std::string &Path);

// A file's hash as a record holds it: 64 digits of SHA-256 (what 1.1 wrote), else XXH3-128.
std::string HashOf(const HostFileView &View, size_t Digits);
FileState StateOf(const std::vector<uint8_t> &Bytes);
FileState StateOf(const HostFileView &View);

// The folder made, or there already; Io with the reason.
HostError MakeFolder(const std::string &Path);
// Refuses a link (Link), or anything but a folder (NotRegular), at each part of Relative below
// Root but the last, and a link or anything but a regular file at the last; a missing part is
// NotFound, unless it is the last and MayBeMissing. Why names the part.
HostError CheckWay(const std::string &Root, const std::string &Relative, bool MayBeMissing);

// Reads the store of S.Game strictly again, its lock held already; nothing removed.
HostError ReadHeldStore(StoreSession &S);

// The store's folder of run Number (LAST for 0, 1.1's), and the record or manifest in it.
std::string RunFolder(const StoreSession &S, int Number);
std::string RecordPath(const StoreSession &S, const RunRecord &Run);
// Removes a run's record first, then its folder: a record is never left without its undo.
void DropRun(const StoreSession &S, const RunRecord &Run);

// Why as the reason a backup of Shown was not made, its kind kept.
HostError CouldntBackUp(const std::string &Shown, const HostError &Why);

// A batch of new files beside their names, synced together, then renamed into place.
struct Batch {
  std::vector<std::string> Beside, Final, Folders, ToSync;
  void Add(const std::string &Staged, const std::string &Target, bool Sync);
  void Discard() const;
  // Io when a sync or a rename fails, and then what was not renamed yet is removed; Renamed
  // counts the files in place, in the order added.
  HostError Commit(size_t &Renamed) const;
  HostError Commit() const {
    size_t Renamed = 0;
    return Commit(Renamed);
  }
};

// Text as the new content of the file Name in Folder, a folder of the store: Folder opened
// below the game directory without following a link, the text staged beside the name, synced,
// renamed over it, and the folder synced (HostReplaceFileAt, which holds no interrupt back: a
// run that was interrupted still completes its record and says so itself).
HostError WriteText(const StoreSession &S, const std::string &Folder, const std::string &Name,
                    const std::string &Text);
