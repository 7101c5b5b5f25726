// file.cpp - positioned reads and writes on an open stream, the same on every host
#include "host/file.h"
#include "host/positioned.h"

#include <cerrno>
#include <cstring>

namespace {
// 1, with errno EIO, when a test has made this checked operation the one to fail.
int FailsHere() {
  if (!HostCheckedWriteFails()) return 0;
  // Callers report errno, so the made failure has to look like one from the system.
  errno = EIO;
  return 1;
}
} // namespace

FilePtr HostOpenForUpdate(const std::string &Path) {
  FilePtr File = HostOpen(Path, "rb+");
  // The buffering of a stream may only be changed before its first read or write, hence directly
  // after the open.
  if (File) std::setvbuf(File.get(), nullptr, _IONBF, 0);
  return File;
}

int HostSeek(std::FILE *File, int64_t Offset) {
  return Offset >= 0 && fseeko(File, static_cast<off_t>(Offset), SEEK_SET) == 0;
}

size_t HostReadAt(std::FILE *File, int64_t Offset, void *Buffer, size_t Count) {
  return HostSeek(File, Offset) ? std::fread(Buffer, 1, Count, File) : 0;
}

int HostWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count) {
  // Asked before the seek, so that a write made to fail has neither moved the stream nor written a
  // byte.
  if (FailsHere()) return 0;
  // HostSeek refuses a negative offset too but leaves errno alone; it is set here so that the
  // caller has a reason to show.
  if (Offset < 0) {
    errno = EINVAL;
    return 0;
  }
  // On a buffered stream success may only mean that the bytes reached the buffer; a failure to
  // write them out then shows in HostClose.
  return HostSeek(File, Offset) && std::fwrite(Buffer, 1, Count, File) == Count;
}

size_t HostPositionedRead(std::FILE *File, int64_t Offset, void *Buffer, size_t Count) {
  return Offset < 0 ? 0 : HostSystemReadAt(File, Offset, Buffer, Count);
}

int HostPositionedWrite(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count) {
  if (FailsHere()) return 0;
  if (Offset < 0) {
    errno = EINVAL;
    return 0;
  }
  return HostSystemWriteAt(File, Offset, Buffer, Count);
}

int HostClose(FilePtr &File) {
  // Released first, so that the FilePtr cannot close the stream a second time. An empty File
  // counts as closed, and no checked operation is asked about.
  std::FILE *Stream = File.release();
  if (!Stream) return 1;
  const int Fails = FailsHere();
  const int Closed = std::fclose(Stream) == 0;
  // Set again because fclose may have changed errno since FailsHere set it.
  if (Fails) errno = EIO;
  return Closed && !Fails;
}

// Found by seeking to the end, so it needs a seekable stream; a failed ftello gives its own -1.
int64_t HostFileLength(std::FILE *File) {
  if (fseeko(File, 0, SEEK_END) != 0) return -1;
  const off_t Length = ftello(File);
  std::rewind(File);
  return Length;
}

// Reading begins at the start because HostFileLength leaves the position there. After a short read
// Bytes still has the full length, so it must not be used when the answer is 0.
int HostReadAll(std::FILE *File, std::vector<uint8_t> &Bytes) {
  const int64_t Length = HostFileLength(File);
  if (Length < 0) return 0;
  Bytes.resize(static_cast<size_t>(Length));
  return Bytes.empty() || std::fread(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
}

const char *HostPathKindName(HostPathKind Kind) {
  switch (Kind) {
  case HostPathKind::Missing:
    return "nothing";
  case HostPathKind::Regular:
    return "a file";
  case HostPathKind::Directory:
    return "a directory";
  case HostPathKind::Link:
    return "a symbolic link";
  case HostPathKind::Fifo:
    return "a FIFO";
  case HostPathKind::Device:
    return "a device";
  // Shares the answer after the switch, which also serves a value outside the enumeration.
  case HostPathKind::Other:
    break;
  }
  return "something other than a file";
}
