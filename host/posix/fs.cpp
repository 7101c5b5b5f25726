// fs.cpp - files of a POSIX host: opening and what is done by name
#include "host/file.h"

#include <sys/stat.h>
#include <unistd.h>

FilePtr HostOpen(const std::string &Path, const char *Mode) {
  return FilePtr(std::fopen(Path.c_str(), Mode));
}

void HostMakeWritable(const std::string &Path) {
  struct stat St;
  // A file that already has both bits keeps its inode untouched.
  if (stat(Path.c_str(), &St) == 0 && (St.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
    chmod(Path.c_str(), (St.st_mode & 07777) | S_IRUSR | S_IWUSR);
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

int HostIsDirectoryStream(std::FILE *File) {
  struct stat St;
  return fstat(fileno(File), &St) == 0 && S_ISDIR(St.st_mode);
}
