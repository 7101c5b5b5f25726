// program.cpp - finding the converter, the same on every host
#include "host/file.h"
#include "host/path.h"
#include "host/spawn.h"
#include "host/store.h"

std::string HostFindProgram(const std::string &BareName, std::vector<std::string> *PassedOver) {
  // An installed velmora finds the gp2jam installed beside it. Players keep the DOS tools in
  // the game folder, where the usage suggests running from: such a GP2JAM.EXE is passed over.
  for (const std::string &Directory : {std::string("."), HostProgramDirectory()}) {
    if (Directory.empty()) continue;
    for (const char *Extension : {"", ".COM", ".EXE"}) {
      const std::string Path = HostLocate(Directory, BareName + Extension);
      if (!HostIsRegularFile(Path)) continue;
      std::string Why;
      if (HostCanRun(Path, &Why)) return Path;
      if (PassedOver) PassedOver->push_back(Path + " cannot run here: " + Why);
    }
  }
  return "";
}
