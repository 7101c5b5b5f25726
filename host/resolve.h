// resolve.h - where a path really leads: absolute, every link followed
#pragma once

#include <string>

// The absolute path of the existing file or folder that Path reaches, every link on the way
// followed and "." and ".." taken; "" when nothing exists there.
std::string HostResolvePath(const std::string &Path);
// 1 when Path itself is a symbolic link (on Windows any reparse point), not followed.
int HostIsLink(const std::string &Path);
// The host's directory separator.
char HostSeparator();
