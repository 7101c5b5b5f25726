// floor.cpp - the least a whole export can do: the car set read once, one write into each game
// file, each BMP in one write, and the converter started 19 times as velmora starts it.
//
// The bare system calls are used on purpose: this is the floor that velmora's own way of doing
// the same is measured against.
#include "floor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "artwork/convert.h"
#include "carset/layout.h"
#include "game/offsets.h"
#include "host/bytes.h"
#include "picture/bmp.h"

extern char **environ;

namespace {
int Failed(std::string &Reason, const std::string &What) {
  Reason = What + ": " + std::strerror(errno);
  return 0;
}

int WriteOnceAt(const std::string &Path, int64_t Offset, const uint8_t *Bytes, size_t Count) {
  const int Fd = open(Path.c_str(), O_WRONLY | O_CLOEXEC);
  if (Fd < 0) return 0;
  const int Ok = pwrite(Fd, Bytes, Count, Offset) == static_cast<ssize_t>(Count);
  return close(Fd) == 0 && Ok;
}

// Runs ./GP2JAM -B<Bmp> -J<Jam> -Y, argument zero empty as velmora gives it; 1 when it ended
// with status 0.
int RunConverter(std::string Bmp, std::string Jam) {
  char Empty[] = "", Yes[] = "-Y";
  char *Argv[] = {Empty, Bmp.data(), Jam.data(), Yes, nullptr};
  pid_t Child = 0;
  if (posix_spawn(&Child, "./GP2JAM", nullptr, nullptr, Argv, environ) != 0) return 0;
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
  return CarSetDirectoryOf(CarSet, Form, &Directory);
}
} // namespace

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

int ExportFloor(const std::string &CarSetPath, const std::string &Game, std::string &Reason) {
  std::vector<uint8_t> CarSet;
  if (!ReadAll(CarSetPath, CarSet)) return Failed(Reason, CarSetPath);
  CarSetDirectory Directory;
  if (!ReadDirectory(CarSet, Directory)) return Failed(Reason, "car set directory");

  // The data patch: its bytes in one write into each game file.
  const CarSetSpan Data = LocateDataSections(Directory);
  const CarSetSpan Settings = LocateGameSettings(Directory);
  if (!WriteOnceAt(Game + "/GP2.EXE", EXENumber[0], CarSet.data() + Data.First,
                   static_cast<size_t>(Data.Length + Settings.Length)))
    return Failed(Reason, "GP2.EXE");
  if (!WriteOnceAt(Game + "/F1GSTATE.SAV", 0, CarSet.data() + Data.First,
                   static_cast<size_t>(Data.Length)))
    return Failed(Reason, "F1GSTATE.SAV");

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
    if (Fd < 0) return Failed(Reason, BmpName);
    const int Written = write(Fd, Bmp.data(), Bmp.size()) == static_cast<ssize_t>(Bmp.size());
    if (close(Fd) != 0 || !Written) return Failed(Reason, BmpName);
    const int Converted = RunConverter("-B" + BmpName, "-J" + Game + "/GAMEJAMS/" + Name + ".JAM");
    unlink(BmpName.c_str());
    if (!Converted) {
      Reason = "the converter failed on " + Name + ".JAM";
      return 0;
    }
  }
  return 1;
}
