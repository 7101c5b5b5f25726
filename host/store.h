// store.h - files kept safely: copies, hard links and small files that are written beside their
// final name, synced and renamed, so that a half-written one never stands under that name
#pragma once

#include <string>

// 1 when a new file could be made in the existing directory Path. Writes nothing to find out.
int HostDirectoryTakesFiles(const std::string &Path);

// Target gets Source's content: copied by the fastest correct means the file system has (a
// reflink, an in-kernel copy) into a new file beside Target, synced, then renamed over it. The
// new file has the mode (on Windows the attributes, the read-only mark left off) of the file it
// replaces, or of Source when Target is new. 0 with Reason; Target is then as it was. The new
// name is made durable with the folder's HostSyncDirectory, once for all the files of a batch.
int HostCopyFile(const std::string &Source, const std::string &Target, std::string &Reason);
// Target becomes another name of the file Existing (a hard link), through a new name beside
// Target renamed over it. 0 when the file system cannot do it.
int HostLinkFile(const std::string &Existing, const std::string &Target, std::string &Reason);
// Text as the content of Path, written beside it, synced and renamed over it, the folder synced.
int HostWriteTextFile(const std::string &Path, const std::string &Text, std::string &Reason);
// Renames From to To, which must not exist as a non-empty directory; 0 with Reason.
int HostRename(const std::string &From, const std::string &To, std::string &Reason);
// Removes Path and everything under it; what cannot be removed stays, unreported.
void HostRemoveTree(const std::string &Path);
// Makes the names in the directory durable (a no-op where the host has no such call).
void HostSyncDirectory(const std::string &Path);

// The directory that holds the running program's file, "" when it cannot be told.
std::string HostProgramDirectory();
