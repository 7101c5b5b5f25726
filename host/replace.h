// replace.h - replacing a file's content so that it is never left half written
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 1 when the file may be written: the system allows it and it is not marked read-only. The
// mark is checked itself because a POSIX host grants everything to root, and a read-only JAM
// must be refused even then.
int HostIsWritableFile(const std::string &Path);

// Writes Bytes as Path's new content through HostReplaceFileAt (ReplaceWritable) in the folder
// that holds it: a new file beside it, flushed to disk, with the old file's owner and permissions
// (on Windows its attributes), then moved over it. The folders of the path are opened as typed;
// a symbolic link (on Windows a reparse point) at the name itself is refused, never followed,
// and so is an existing file that is not writable. Interrupts wait until it is done. On failure
// the old file is untouched and nothing is left behind; 0 with Reason.
int HostReplaceFile(const std::string &Path, const std::vector<uint8_t> &Bytes,
                    std::string &Reason);
