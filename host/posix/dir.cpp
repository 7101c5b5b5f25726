// dir.cpp - folders of a POSIX host
#include "host/dir.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

int HostMakeDirectory(const std::string &Path) {
  // 0 also when Path already exists or its parent is missing.
  return mkdir(Path.c_str(), 0777) == 0;
}

int HostIsDirectory(const std::string &Path) {
  struct stat St;
  // stat follows links, so a link to a folder counts as one.
  return stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

int HostListDirectory(const std::string &Path, std::vector<std::string> *Names) {
  struct DirCloser {
    void operator()(DIR *D) const { closedir(D); }
  };
  Names->clear();
  std::unique_ptr<DIR, DirCloser> Dir(opendir(Path.c_str()));
  if (!Dir) return 0;
  errno = 0;
  while (const dirent *Entry = readdir(Dir.get())) {
    const std::string Name = Entry->d_name;
    if (Name != "." && Name != "..") Names->push_back(Name);
    // readdir returns null both at the end and on an error; only errno, cleared before each call,
    // tells them apart.
    errno = 0;
  }
  // On 0, Names may hold the entries read so far.
  return errno == 0;
}

void HostRemoveDirectory(const std::string &Path) {
  rmdir(Path.c_str());
}
