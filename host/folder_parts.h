// folder_parts.h - a relative path taken apart into the names each host opens one by one,
// inside the host layer
#pragma once

#include <string>
#include <vector>

#include "host/error.h"

// The names of Relative in order, "." and empty ones left out; Outside for an absolute path or
// one with ".." (on Windows also a drive, a share or a ':' in a name, which names a stream).
HostError HostRelativeParts(const std::string &Relative, std::vector<std::string> &Parts);
// Parts[0..Count) joined by '/', for a reason that names the component it stopped at.
std::string HostJoinParts(const std::vector<std::string> &Parts, size_t Count);
