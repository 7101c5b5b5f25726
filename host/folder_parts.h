// folder_parts.h - a relative path taken apart into the names each host opens one by one,
// inside the host layer
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/folder.h"

// The names of Relative in order, "." and empty ones left out; Outside for an absolute path or
// one with ".." (on Windows also a drive, a share or a ':' in a name, which names a stream).
HostError HostRelativeParts(const std::string &Relative, std::vector<std::string> &Parts);
// Parts[0..Count) joined by the host's separator, for a reason that names the component it stopped
// at.
std::string HostJoinParts(const std::vector<std::string> &Parts, size_t Count);

// The folder Path by name, as HostOpenFolder opens one, with What leading the reason.
HostError HostOpenFolderNamed(const std::string &Path, const char *What, HostFolder &Folder);
// For the calls that take a path by name: the folder that holds Path's last part, opened by
// HostOpenFolderNamed, and that last part.
HostError HostOpenParentOf(const std::string &Path, const char *What, HostFolder &Folder,
                           std::string &Leaf);
// Path's spelling with its last part, Leaf, replaced by Name, for a file beside it.
std::string HostBesidePath(const std::string &Path, const std::string &Leaf,
                           const std::string &Name);
// A fresh name beside Name in the one scheme: this process and the next number of its own.
std::string HostNextBesideName(const std::string &Name);
// HostReplaceFile's work once interrupts are held: Path's folder opened by name, then
// HostReplaceFileAt (ReplaceWritable) on its last part.
int HostReplaceByName(const std::string &Path, const std::vector<uint8_t> &Bytes,
                      std::string &Reason);

// Why Shown (a component on the way, or "it" for the last one) is not the Needed kind ("a
// folder", "a regular file") it must be, by the kind it is.
HostError HostNotWhatIsNeeded(HostPathKind Kind, const std::string &Shown, const char *Needed);
// A relative path that names the folder itself where a file is needed.
HostError HostNotAFile();
// A file larger than the Limit it was to be read within.
HostError HostTooLarge(int64_t Limit);
// Closes a folder's handle (-1 for none).
void HostCloseFolderHandle(intptr_t Handle);
