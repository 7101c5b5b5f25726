// file.cpp - positioned reads and writes on an open stream, the same on every host
#include "host/file.h"

#include <cstring>

int HostSeek(std::FILE *File, int64_t Offset) {
  return Offset >= 0 && fseeko(File, static_cast<off_t>(Offset), SEEK_SET) == 0;
}

size_t HostReadAt(std::FILE *File, int64_t Offset, void *Buffer, size_t Count) {
  if (Offset < 0 || fseeko(File, static_cast<off_t>(Offset), SEEK_SET) != 0) return 0;
  return std::fread(Buffer, 1, Count, File);
}

int HostWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count) {
  if (Offset < 0 || fseeko(File, static_cast<off_t>(Offset), SEEK_SET) != 0) return 0;
  return std::fwrite(Buffer, 1, Count, File) == Count;
}

int64_t HostFileLength(std::FILE *File) {
  if (fseeko(File, 0, SEEK_END) != 0) return -1;
  const off_t Length = ftello(File);
  std::rewind(File);
  return Length;
}

std::string HostErrnoReason(const char *What, int Error) {
  return std::string(What) + ": " + std::strerror(Error);
}
