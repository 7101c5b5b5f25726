// dir.h - folders of the host: made, listed and removed by name
#pragma once

#include <string>
#include <vector>

// Makes the folder (its parent must exist); 1 when made, 0 with errno set otherwise.
int HostMakeDirectory(const std::string &Path);
// 1 when the path is an existing folder.
int HostIsDirectory(const std::string &Path);
// The names in the folder, without "." and ".."; 0 with errno set when it cannot be read.
int HostListDirectory(const std::string &Path, std::vector<std::string> *Names);
// Removes an empty folder; the outcome is not reported.
void HostRemoveDirectory(const std::string &Path);
