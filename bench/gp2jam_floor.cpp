// gp2jam_floor.cpp - the least one gp2jam call can do, as a program of its own
//
//     gp2jam_floor <BMP> <JAM>
//
// Both files are read whole, then the JAM is replaced durably by its own bytes: a new file
// beside it, written in one call, synced, renamed over it, and the rename synced. The bare
// system calls are used on purpose: this is the floor that gp2jam is measured against
// (process_compare).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "floor.h"

namespace {
int FloorFailed(const std::string &What) {
  std::fprintf(stderr, "gp2jam_floor: %s: %s\n", What.c_str(), std::strerror(errno));
  return 1;
}

std::string DirectoryOf(const std::string &Path) {
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? "." : Path.substr(0, Slash + 1);
}
} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gp2jam_floor <BMP> <JAM>\n");
    return 2;
  }
  const std::string BmpPath = argv[1], JamPath = argv[2];
  std::vector<uint8_t> Bmp, Jam;
  if (!ReadAll(JamPath, Jam)) return FloorFailed(JamPath);
  if (!ReadAll(BmpPath, Bmp)) return FloorFailed(BmpPath);
  const std::string New = JamPath + ".new";
  const int Fd = open(New.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (Fd < 0) return FloorFailed(New);
  const int Written = write(Fd, Jam.data(), Jam.size()) == static_cast<ssize_t>(Jam.size());
  if (!Written || fsync(Fd) != 0 || close(Fd) != 0 || rename(New.c_str(), JamPath.c_str()) != 0) {
    const int Error = errno;
    unlink(New.c_str());
    errno = Error;
    return FloorFailed(New);
  }
  const int Dir = open(DirectoryOf(JamPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0 || fsync(Dir) != 0) return FloorFailed(DirectoryOf(JamPath));
  close(Dir);
  return 0;
}
