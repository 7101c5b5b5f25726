// export_floor.cpp - the least a whole export can do, as a program of its own
//
//     export_floor <Car Set> <GP2 directory>
//
// Run from the directory that holds GP2JAM, as velmora is. The car set is read once, whole;
// one write goes into GP2.EXE and one into F1GSTATE.SAV (as many bytes as the data patch
// writes); each bitmap becomes a BMP in one write; and the real converter runs 19 times on the
// real JAM files, as velmora starts it. The bare system calls are used on purpose: this is the
// floor that velmora's own way of doing the same is measured against (process_compare).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "carset/layout.h"
#include "game/offsets.h"
#include "graphics/convert.h"
#include "host/bytes.h"
#include "picture/bmp.h"

extern char **environ;

namespace {
int FloorFailed(const std::string &What) {
  std::fprintf(stderr, "export_floor: %s: %s\n", What.c_str(), std::strerror(errno));
  return 1;
}

int ReadAll(const std::string &Path, std::vector<uint8_t> &Bytes) {
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return 0;
  struct stat St;
  int Ok = fstat(Fd, &St) == 0;
  if (Ok) {
    Bytes.resize(static_cast<size_t>(St.st_size));
    Ok = read(Fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
  }
  close(Fd);
  return Ok;
}

int WriteOnceAt(const std::string &Path, int64_t Offset, const uint8_t *Bytes, size_t Count) {
  const int Fd = open(Path.c_str(), O_WRONLY | O_CLOEXEC);
  if (Fd < 0) return 0;
  const int Ok = pwrite(Fd, Bytes, Count, Offset) == static_cast<ssize_t>(Count);
  return close(Fd) == 0 && Ok;
}

int Run(const std::vector<std::string> &Args) {
  std::vector<char *> Argv;
  static char Empty[] = "";
  Argv.push_back(Empty);
  for (const std::string &Arg : Args)
    Argv.push_back(const_cast<char *>(Arg.c_str()));
  Argv.push_back(nullptr);
  pid_t Child = 0;
  if (posix_spawn(&Child, "./GP2JAM", nullptr, nullptr, Argv.data(), environ) != 0) return 0;
  int Status = 0;
  return waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// The directory of a car set held in memory, read by the exporter's own reader.
int ReadDirectory(std::vector<uint8_t> &CarSet, CarSetDirectory &Directory) {
  uint16_t Form = 0;
  if (CarSet.size() >= 9 && std::memcmp(CarSet.data(), "QUILLON", 7) == 0)
    Form = GetU16(CarSet.data() + 7);
  else if (CarSet.size() >= 3 && std::memcmp(CarSet.data(), "120", 3) == 0)
    Form = 120;
  std::FILE *Memory = fmemopen(CarSet.data(), CarSet.size(), "rb");
  if (!Memory) return 0;
  const int Ok = ReadCarSetDirectory(Memory, Form, &Directory);
  std::fclose(Memory);
  return Ok;
}
} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: export_floor <Car Set> <GP2 directory>\n");
    return 2;
  }
  const std::string CarSetPath = argv[1], Game = argv[2];
  std::vector<uint8_t> CarSet;
  if (!ReadAll(CarSetPath, CarSet)) return FloorFailed(CarSetPath);
  CarSetDirectory Directory;
  if (!ReadDirectory(CarSet, Directory)) return FloorFailed("car set directory");

  // The data patch: its bytes in one write into each game file.
  const CarSetSpan Data = LocateDataSections(Directory);
  const CarSetSpan Settings = LocateGameSettings(Directory);
  if (!WriteOnceAt(Game + "/GP2.EXE", EXENumber[0], CarSet.data() + Data.First,
                   static_cast<size_t>(Data.Length + Settings.Length)))
    return FloorFailed("GP2.EXE");
  if (!WriteOnceAt(Game + "/F1GSTATE.SAV", 0, CarSet.data() + Data.First,
                   static_cast<size_t>(Data.Length)))
    return FloorFailed("F1GSTATE.SAV");

  std::vector<uint8_t> Bmp;
  for (int Index = 0; Index < BitmapCount; ++Index) {
    const CarSetSpan Pixels = LocateBitmap(Directory, Index);
    Bmp.assign(BmpPixelsAt, 0);
    FillBitmapHeaders(Bmp.data(), Bmp.data() + BmpFileHeaderSize, BitmapWidth, BitmapRows[Index]);
    FillColourTable(Bmp.data() + BmpFileHeaderSize + BmpInfoHeaderSize);
    Bmp.insert(Bmp.end(), CarSet.begin() + Pixels.First,
               CarSet.begin() + Pixels.First + Pixels.Length);
    const std::string Name = szJams[static_cast<size_t>(Index)];
    const std::string BmpName = Name + ".BMP";
    const int Fd = open(BmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Fd < 0) return FloorFailed(BmpName);
    const int Written = write(Fd, Bmp.data(), Bmp.size()) == static_cast<ssize_t>(Bmp.size());
    if (close(Fd) != 0 || !Written) return FloorFailed(BmpName);
    const int Converted = Run({"-B" + BmpName, "-J" + Game + "/GAMEJAMS/" + Name + ".JAM", "-Y"});
    unlink(BmpName.c_str());
    if (!Converted) {
      std::fprintf(stderr, "export_floor: the converter failed on %s.JAM\n", Name.c_str());
      return 1;
    }
  }
  return 0;
}
