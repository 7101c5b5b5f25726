// file.cpp - files of the host
#include "host/file.h"

#include <sys/stat.h>
#include <unistd.h>

FilePtr HostOpen(const std::string &Path, const char *Mode) {
  return FilePtr(std::fopen(Path.c_str(), Mode));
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

void HostMakeWritable(const std::string &Path) {
  struct stat St;
  if (stat(Path.c_str(), &St) == 0) chmod(Path.c_str(), (St.st_mode & 07777) | S_IRUSR | S_IWUSR);
}

int HostExists(const std::string &Path) {
  return access(Path.c_str(), F_OK) == 0;
}

int HostIsRegularFile(const std::string &Path) {
  struct stat St;
  return stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

void HostDelete(const std::string &Path) {
  unlink(Path.c_str());
}
