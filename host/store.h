// store.h - files kept safely: copies, hard links and small files that are written beside their
// final name, synced and renamed, so that a half-written one never stands under that name
#pragma once

#include <string>
#include <vector>

// 1 when a new file could be made in the existing directory Path. Writes nothing to find out.
int HostDirectoryTakesFiles(const std::string &Path);

// A batch of files replaced safely: each new content is made beside its final name
// (HostCopyBeside, HostLinkBeside), all are synced together (HostSyncFiles), then each is renamed
// over its final name (HostRename) and each folder synced once (HostSyncDirectory).

// Source's content in a new file beside Target, whose name goes to Beside, copied by the fastest
// correct means the file system has (a reflink, an in-kernel copy), through HostStageCopyAt
// (ReplaceRegular); Source is opened without following a link at its last part and must be a
// regular file, and so must Target when it exists. The new file has the owner
// (where the system allows it) and the mode (on Windows the attributes, the read-only mark left
// off) of Target when it exists, else the mode of Source. Not yet synced. 0 with Reason, and
// nothing left beside Target.
int HostCopyBeside(const std::string &Source, const std::string &Target, std::string &Beside,
                   std::string &Reason);
// A new name beside Target (named as HostBesideName says), in Beside, for the regular file
// Existing, never followed when it is a link: a hard link. 0 when the file system cannot make
// one.
int HostLinkBeside(const std::string &Existing, const std::string &Target, std::string &Beside,
                   std::string &Reason);
// Syncs each file's content to disk, several at once; 1 when every one was synced.
int HostSyncFiles(const std::vector<std::string> &Paths, std::string &Reason);
// Renames From to To, over a file of that name; 0 with Reason.
int HostRename(const std::string &From, const std::string &To, std::string &Reason);
// Removes Path and everything under it; what cannot be removed stays, unreported.
void HostRemoveTree(const std::string &Path);
// Makes the names in the directory durable (a no-op where the host has no such call).
void HostSyncDirectory(const std::string &Path);

// The directory that holds the running program's file, "" when it cannot be told.
std::string HostProgramDirectory();
