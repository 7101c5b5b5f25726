// replace.h - replacing a file's content so that it is never left half written
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 1 when the file may be written: the system allows it and it is not marked read-only. The
// mark is checked itself because a POSIX host grants everything to root, and a read-only JAM
// must be refused even then.
int HostIsWritableFile(const std::string &Path);

// Writes Bytes as Path's new content: into a new file in the same directory, flushed to disk,
// with the old file's permissions (on Windows its attributes), then moved over it; on a POSIX
// host a symbolic link is followed, so the file it names is replaced. An existing file that is not
// writable is refused. Interrupts wait until it is done. On failure the old file is untouched and
// nothing is left behind; 0 with Reason.
int HostReplaceFile(const std::string &Path, const std::vector<uint8_t> &Bytes,
                    std::string &Reason);
