// output.h - what stands where a command is to write its output, the name itself not followed
#pragma once

#include <string>

enum HostOutputState {
  HostOutputMissing, // nothing there (or nothing that can be told: the write then says why)
  HostOutputFile,    // a regular file, not a link
  HostOutputRefused, // a folder, a link, a device, a pipe or anything else
};

// The state of Path; with HostOutputRefused, What says what is there ("a folder", "a link"...).
// On Windows a reparse point (a symbolic link or a junction) counts as a link.
HostOutputState HostOutputAt(const std::string &Path, std::string *What);
