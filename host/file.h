// file.h - files of the host: streams closed on every path, positioned reads and writes
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(std::FILE *File) const { std::fclose(File); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens with an fopen mode ("rb", "rb+", "wbx"...); empty on failure.
FilePtr HostOpen(const std::string &Path, const char *Mode);

// Seeks to the absolute Offset; 1 when the stream is there.
int HostSeek(std::FILE *File, int64_t Offset);
// Seeks to the absolute Offset and reads up to Count bytes; the count read (0 when the seek fails).
size_t HostReadAt(std::FILE *File, int64_t Offset, void *Buffer, size_t Count);
// Seeks to the absolute Offset and writes Count bytes; 1 when all were written.
int HostWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count);
// The file's length in bytes, -1 when it cannot be told. Leaves the position at the start.
int64_t HostFileLength(std::FILE *File);

// Adds owner read and write permission and keeps the other bits; the outcome is not reported.
void HostMakeWritable(const std::string &Path);
// 1 when anything exists under the path (a directory included), 0 otherwise.
int HostExists(const std::string &Path);
// 1 when the path is an existing regular file.
int HostIsRegularFile(const std::string &Path);
// 1 when the open stream is a directory.
int HostIsDirectoryStream(std::FILE *File);
// What, then ": " and the C runtime's words for the errno value Error.
std::string HostErrnoReason(const char *What, int Error);
// Deletes a file by name; the outcome is not reported.
void HostDelete(const std::string &Path);
