// file_io.h - reading a file whole, and replacing one so that it is never left half written
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file into Bytes; 0 with Reason (the system's words) on failure.
int ReadFileBytes(const std::string &Path, std::vector<uint8_t> &Bytes, std::string &Reason);

// 1 when the file may be written: the system allows it and its owner write bit is set. The bit
// is checked too because access() grants everything to root, and a read-only JAM must be
// refused even then.
int IsWritableFile(const std::string &Path);

// Writes Bytes as Path's new content: into a new file in the same directory, flushed to disk,
// with the old file's permissions, then renamed over it; a symbolic link is followed, so the
// file it names is replaced. An existing file that is not writable is refused. On failure
// the old file is untouched and nothing is left behind; 0 with Reason.
int ReplaceFile(const std::string &Path, const std::vector<uint8_t> &Bytes, std::string &Reason);

// The path of an existing file: Path itself, or, when there is nothing under it, the path whose
// components match Path's ignoring case (DOS names, an installation copied from CD); Path when
// there is none.
std::string LocateFile(const std::string &Path);
