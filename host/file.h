// file.h - files of the host: streams closed on every path, positioned reads and writes
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct FileCloser {
  void operator()(std::FILE *File) const { std::fclose(File); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens with an fopen mode ("rb", "rb+", "wbx"...); empty on failure. A mode that reads ("r...")
// opens only a regular file, and never waits on the way: a FIFO or a device is refused at once
// (errno EISDIR for a directory, ENXIO for the rest). Not inherited by started programs.
FilePtr HostOpen(const std::string &Path, const char *Mode);
// HostOpen(Path, "rb+") unbuffered: every write reaches the system at once, so its failure shows
// in the write itself, and a seek costs no read.
FilePtr HostOpenForUpdate(const std::string &Path);

// Seeks to the absolute Offset; 1 when the stream is there.
int HostSeek(std::FILE *File, int64_t Offset);
// Seeks to the absolute Offset and reads up to Count bytes; the count read (0 when the seek fails).
size_t HostReadAt(std::FILE *File, int64_t Offset, void *Buffer, size_t Count);
// Seeks to the absolute Offset and writes Count bytes; 1 when all were written, else 0 with errno.
int HostWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count);
// The same two for a stream of HostOpenForUpdate, in one system call each where the host has
// positioned reads and writes (the seek and the transfer together). The stream's position is
// left unspecified, so every other use of such a stream seeks first; HostPositionedWrite is a
// checked write.
size_t HostPositionedRead(std::FILE *File, int64_t Offset, void *Buffer, size_t Count);
int HostPositionedWrite(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count);
// Closes the stream, whose buffer is written out first; 1 on success, else 0 with errno. File is
// empty afterwards either way.
int HostClose(FilePtr &File);

// Asked before each checked write or close (HostWriteAt, HostPositionedWrite, HostClose, whose
// flush of the buffer is a stream's only one); 1 makes it fail with EIO, a write having written
// nothing (a close still closes). The programs' own answer is always 0 (host/checked_writes.cpp,
// in a file of its own); the tests link one that fails the operation they choose.
int HostCheckedWriteFails();
// The file's length in bytes, -1 when it cannot be told. Leaves the position at the start.
int64_t HostFileLength(std::FILE *File);

// The stream's whole content from its start; 0 when it cannot be read to its end.
int HostReadAll(std::FILE *File, std::vector<uint8_t> &Bytes);
// A stream for update over a copy of Bytes that is thrown away on close: held in memory on a
// POSIX host, in a temporary file that the system deletes on close on Windows. Empty on failure.
FilePtr HostOpenScratch(const std::vector<uint8_t> &Bytes);

// Adds owner read and write permission and keeps the other bits, to a regular file only (never
// through a link); the outcome is not reported.
void HostMakeWritable(const std::string &Path);
// What of a file's access the store keeps and puts back, as one word of text: on POSIX its
// permission bits, owner and group ("0444:1000:1000"); on Windows its read-only attribute
// ("0444:-1:-1" read-only, "0666:-1:-1" not). "" when Path is no regular file.
std::string HostAccessOf(const std::string &Path);
// Gives the regular file Path (never through a link) the access Access says: the mode always,
// the owner and group where the system lets this user (a user who may not is no refusal:
// the file stays theirs). 0 with Reason when Access does not parse or the mode is refused.
int HostSetAccess(const std::string &Path, const std::string &Access, std::string &Reason);
// 1 when the regular file Path could be written once HostMakeWritable has run on it, without
// changing anything to find out: the dry run's test of what the real run would meet.
int HostCouldWrite(const std::string &Path);
// 1 when anything exists under the path (a directory included), 0 otherwise.
int HostExists(const std::string &Path);
// 1 when the path is an existing regular file.
int HostIsRegularFile(const std::string &Path);
// What a path names, as an output sees it: a link is not followed (on Windows a reparse point,
// a symbolic link or a junction, counts as one).
enum class HostPathKind { Missing, Regular, Directory, Link, Fifo, Device, Other };
// The kind of what Path names, the link itself where it ends in one; Missing when nothing is
// there or it cannot be told (the write that follows then fails with the system's reason).
HostPathKind HostOutputKind(const std::string &Path);
// The kind in words, for a message: "a directory", "a symbolic link"...
const char *HostPathKindName(HostPathKind Kind);
// 1 when both paths name one existing file (through links, or other spellings of a name), 0
// otherwise, also when either does not exist.
int HostSameFile(const std::string &A, const std::string &B);
// What, then ": " and the C runtime's words for the errno value Error.
std::string HostErrnoReason(const char *What, int Error);
// Deletes a file by name; the outcome is not reported.
void HostDelete(const std::string &Path);
