// folder.h - paths resolved once: a folder is opened as a handle, and every file in it is found,
// read, written and renamed through that handle, never again by a name that another program may
// have turned into a link meanwhile
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/file.h"

// An open folder: a descriptor opened with O_DIRECTORY on a POSIX host, a HANDLE on Windows.
// Move-only, closed by its destructor. What lies under it stays reachable through it when the
// folder is renamed, and a link put in its place later is never followed through it.
struct HostFolder {
  intptr_t Handle = -1; // -1 when no folder is open
  std::string Path;     // as the caller named it, for messages only
  HostFolder() = default;
  ~HostFolder();
  HostFolder(HostFolder &&Other) noexcept;
  HostFolder &operator=(HostFolder &&Other) noexcept;
  HostFolder(const HostFolder &) = delete;
  HostFolder &operator=(const HostFolder &) = delete;
  int IsOpen() const { return Handle != -1; }
};

// A "relative" path below is one or more names joined by '/' (on Windows '\' too). A path that
// is absolute (on Windows one with a drive or a share too), or that has ".." anywhere, is
// Outside; "." components and doubled separators are skipped, so "" and "." name the folder
// itself. Every component is opened relative to the one before without following a link: a
// symbolic link (on Windows any reparse point, a junction included) at any component is Link, a
// missing one NotFound, a file where a folder is needed NotRegular. A reason names the component
// it stopped at when that is not the last one ("GAMEJAMS is a symbolic link") and says "it" for
// the last one, as the existing messages do: the caller names the file (HostPathIn). A folder
// given back may be the same object as the one it was opened from.

// The folder Path as the user named it: links in the path the user typed are followed, since
// the user chose them; what is below it is reached through HostOpenFolderBeneath.
HostError HostOpenFolder(const std::string &Path, HostFolder &Folder);
// The folder Relative below Root, confined to it as above. Folder.Path is Root.Path joined with
// Relative.
HostError HostOpenFolderBeneath(const HostFolder &Root, const std::string &Relative,
                                HostFolder &Folder);
// Makes the folder Relative below Root when it is missing (its parent must exist), then opens
// it; an existing folder is opened as it is. Private makes a new one for its owner alone (mode
// 0700), otherwise it takes the umask's mode; on Windows a new folder takes the access rules of
// the folder it is made in either way.
HostError HostMakeFolderAt(const HostFolder &Root, const std::string &Relative, int Private,
                           HostFolder &Made);

// The path for a message: Folder.Path joined with Relative by the host's separator.
std::string HostPathIn(const HostFolder &Folder, const std::string &Relative);

// What stands under Relative, the last component never followed (a link is Link whatever it
// points to); Missing without a refusal when nothing is there. A refusal only for the way to
// it (Outside, a link or a file among the folders before, a system error).
HostError HostEntryAt(const HostFolder &Folder, const std::string &Relative, HostPathKind &Kind);

// What the store and the install need to know of a file, without opening it for reading.
struct HostFileInfo {
  HostPathKind Kind = HostPathKind::Missing;
  int64_t Size = 0;
  uint64_t Links = 0;  // its hard links: more than one means another folder shares it
  uint32_t Mode = 0;   // permission bits (on Windows 0444 when marked read-only, else 0666)
  int ReadOnly = 0;    // no owner write bit (on Windows the read-only attribute)
  uint64_t Volume = 0; // the file system and the file's number in it: equal for one file
  uint64_t Index = 0;
};
// As HostEntryAt, with the rest of the file's status when something is there.
HostError HostFileInfoAt(const HostFolder &Folder, const std::string &Relative, HostFileInfo &Info);

// The name in Folder to use for the DOS name Name (one component): Name itself when it exists
// exactly, else the entry whose name matches it ignoring ASCII case, else Name.
std::string HostLocateAt(const HostFolder &Folder, const std::string &Name);
// The names in the folder, without "." and "..".
HostError HostListFolder(const HostFolder &Folder, std::vector<std::string> &Names);

// The whole content of the regular file Relative: never through a link, never waiting on a
// FIFO or a device (NotRegular at once), and Refused when it is larger than Limit bytes (a file
// that grows while it is read included).
HostError HostReadFileAt(const HostFolder &Folder, const std::string &Relative, int64_t Limit,
                         std::vector<uint8_t> &Bytes);

// A regular file opened for positioned reads and writes (HostPositionedRead and
// HostPositionedWrite), never through a link and never waiting: Read opens it for reading,
// Update for reading and writing, unbuffered as HostOpenForUpdate opens one.
enum class HostOpenMode { Read, Update };
HostError HostOpenFileAt(const HostFolder &Folder, const std::string &Relative, HostOpenMode Mode,
                         FilePtr &File);

// How a file staged beside its name goes into place.
enum class HostReplaceMode {
  CreateOnly,     // nothing may stand under the name (Exists), and nothing is replaced even
                  // when something appears there meanwhile
  ReplaceRegular, // a regular file under the name is replaced, nothing there is fine; a link
                  // is Link, anything else NotRegular
  ReplaceWritable // as ReplaceRegular, and a file its user may not write (read-only, or its
                  // permissions forbid writing) is Refused, as the user marked it
};

// The one way a file gets new content whole: written into a new file beside its name (in the
// same folder, named as HostBesideName says), given the owner (where the system allows it) and
// mode of the file it replaces, else the umask's (read once per process), synced, renamed over
// the name, and the folder synced. On a refusal the old file is as it was and nothing is left
// beside it. Holds no interrupts back: a program killed midway leaves nothing on Linux (the new
// file has no name until it is renamed), elsewhere a file that HostIsBesideName recognises.
HostError HostReplaceFileAt(const HostFolder &Folder, const std::string &Relative,
                            const std::vector<uint8_t> &Bytes, HostReplaceMode Mode);

// The same in steps, for a batch of files that are staged, synced together, then renamed one by
// one, and each folder synced once. A staged file holds a handle of its own folder and removes
// its new file when it is destroyed before it is committed; a caller that clears Beside takes
// the new file over (the by-name calls of guard.h and store.h do, to rename it by name).
struct HostStagedFile {
  HostFolder Folder;  // the folder of the final name
  std::string Name;   // the final name in Folder (one component)
  std::string Beside; // the new file's name beside it
  intptr_t File = -1; // the new file while it is open
  HostReplaceMode Mode = HostReplaceMode::CreateOnly;
  int ReadOnlyAfter = 0; // on Windows the read-only mark, given once the file is in place
  // On Linux the new file may have no name until its commit (O_TMPFILE): Beside is then only
  // reserved, and a program killed before the commit leaves nothing at all.
  int Unnamed = 0;
  HostStagedFile() = default;
  ~HostStagedFile();
  HostStagedFile(HostStagedFile &&Other) noexcept;
  HostStagedFile &operator=(HostStagedFile &&Other) noexcept;
  HostStagedFile(const HostStagedFile &) = delete;
  HostStagedFile &operator=(const HostStagedFile &) = delete;
};
// Bytes into a new file beside Relative, checked against Mode as it stands now, with the owner
// and mode described above; not synced yet. The disk may start on it at once.
HostError HostStageFileAt(const HostFolder &Folder, const std::string &Relative,
                          const std::vector<uint8_t> &Bytes, HostReplaceMode Mode,
                          HostStagedFile &Staged);
// The same as a file with no name in the folder until HostCommitStaged links it beside its name
// and renames it, where the system has such files; a named one elsewhere. For a caller that
// commits through HostCommitStaged only, never by Beside's name.
HostError HostStageUnnamedFileAt(const HostFolder &Folder, const std::string &Relative,
                                 const std::vector<uint8_t> &Bytes, HostReplaceMode Mode,
                                 HostStagedFile &Staged);
// The content of the regular file SourceRelative below Source (never through a link) staged
// beside Relative, copied by the fastest correct means the file system has (a reflink, an
// in-kernel copy). The new file takes the mode of the file it replaces, else Source's. A Scratch
// copy is one that another program reads and then replaces whole (the converter): the disk is
// not started on it, as its bytes are mostly never kept.
enum class HostStageUse { Kept, Scratch };
HostError HostStageCopyAt(const HostFolder &Source, const std::string &SourceRelative,
                          const HostFolder &Folder, const std::string &Relative,
                          HostReplaceMode Mode, HostStagedFile &Staged,
                          HostStageUse Use = HostStageUse::Kept);
// A staged file handed to another program to write (the converter): the handle held on it is
// closed, so that nothing here keeps it open (on Windows the program could not replace it
// otherwise). Its name stays staged and is removed as before when it is never committed.
HostError HostReleaseStaged(HostStagedFile &Staged);
// A released staged file taken back: whatever regular file stands under its beside name now
// (never through a link; the program may have replaced it) is opened again, so that
// HostSyncStaged syncs it and HostCommitStaged renames it into place.
HostError HostReclaimStaged(HostStagedFile &Staged);
// Syncs every staged file's content to disk, side by side.
HostError HostSyncStaged(std::vector<HostStagedFile *> const &Files);
// Renames a synced staged file over its name, as its Mode allows (checked again at the rename
// itself for CreateOnly); the folder is not synced (HostSyncFolder). Afterwards Staged holds
// nothing and removes nothing. On Windows a read-only file under the name is replaced too (its
// mark is lifted for the rename), and the rename is refused while another program holds the
// old file open.
HostError HostCommitStaged(HostStagedFile &Staged);
// Makes the names in the folder durable (on Windows there is no such call, and nothing to do:
// a flushed file's rename is as durable as the system makes it).
HostError HostSyncFolder(const HostFolder &Folder);

// Moves FromRelative below From to ToRelative below To (on one file system), as Mode allows;
// neither name is followed when it is a link. The folders are not synced.
HostError HostRenameAt(const HostFolder &From, const std::string &FromRelative,
                       const HostFolder &To, const std::string &ToRelative, HostReplaceMode Mode);
// A new hard link ToRelative below To for the file FromRelative below From, which must be a
// regular file and is never followed; Exists when something stands under the new name.
HostError HostLinkAt(const HostFolder &From, const std::string &FromRelative, const HostFolder &To,
                     const std::string &ToRelative);
// Removes the file, link (never what it leads to) or empty folder Relative.
HostError HostRemoveAt(const HostFolder &Folder, const std::string &Relative);
// Removes Relative and everything below it, never following a link out of it; NotFound when
// nothing is there, a refusal naming the first thing that could not be removed otherwise.
HostError HostRemoveTreeAt(const HostFolder &Folder, const std::string &Relative);

// The one naming scheme of new files beside a target: "<name>.velmora-<process>-<n>".
std::string HostBesideName(const std::string &Name, unsigned long Process, unsigned long N);
// 1 when Name has the form of a file written beside a target: "<target>.velmora-<digits>",
// optionally followed by "-<digits>" (the form without it was written by earlier releases).
int HostIsBesideName(const std::string &Name);
