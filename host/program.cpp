// program.cpp - finding the converter, the same on every host
#include "host/file.h"
#include "host/path.h"
#include "host/spawn.h"
#include "host/store.h"

std::string HostFindProgram(const std::string &BareName) {
  // An installed velmora finds the gp2jam installed beside it.
  for (const std::string &Directory : {std::string("."), HostProgramDirectory()}) {
    if (Directory.empty()) continue;
    for (const char *Extension : {"", ".COM", ".EXE"}) {
      const std::string Path = HostLocate(Directory, BareName + Extension);
      if (HostIsRegularFile(Path)) return Path;
    }
  }
  return "";
}
