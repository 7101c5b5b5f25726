// paths.h - the only files a request may reach: those under the folders named at start
#pragma once

#include <string>

struct StudioState;

// The resolved path of an existing file or folder that lies under one of the Studio's folders
// (links followed, so a link leading out is refused); "" with Why otherwise.
std::string StudioExistingPath(const StudioState &State, const std::string &Path, std::string &Why);
// The path for a new file or one to replace: its folder must resolve under one of the
// Studio's folders, and the name must be a plain name that is no link. "" with Why otherwise.
std::string StudioOutputPath(const StudioState &State, const std::string &Path, std::string &Why);
// 1 when Resolved (as HostResolvePath gives it) is Root or lies under it.
int StudioUnder(const std::string &Resolved, const std::string &Root);
