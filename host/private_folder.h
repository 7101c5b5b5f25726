// private_folder.h - a folder of the process's own under the system's temporary directory, for
// files that pass through it on their way to another program
#pragma once

#include <string>

#include "host/error.h"

// Makes the folder <Prefix>-<process id> under the system's temporary directory ($TMPDIR, else
// /tmp; on Windows the user's temporary folder), open to the user alone: mode 0700, on Windows
// an access list that grants the user alone and inherits nothing. One left there under the
// same name (a process of the same id that was killed) is removed first. Path gets its path.
HostError HostMakePrivateFolder(const std::string &Prefix, std::string &Path);
// Removes the folder and the files in it. Nothing is followed through a link: a link in it is
// removed itself, and a link in the folder's place is left alone and refused.
HostError HostRemovePrivateFolder(const std::string &Path);
// Removes the folders <Prefix>-<id> that this user's processes left under the system's
// temporary directory and that no running process has the id of any more (a killed one).
void HostRemoveLeftPrivateFolders(const std::string &Prefix);
