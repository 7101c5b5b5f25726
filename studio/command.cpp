// command.cpp - velmora --studio [<folder>...] [--port N] [--no-browser]: the Studio started
// from the command line, served until an interrupt
#include "studio/command.h"

#include <cstdio>
#include <string>

#include "host/browser.h"
#include "host/path.h"
#include "host/resolve.h"
#include "host/signals.h"
#include "host/store.h"
#include "studio/api.h"
#include "studio/operations.h"
#include "studio/server.h"

namespace {
int Usage(const std::string &Why) {
  std::fprintf(stderr, "velmora --studio: %s.\n", Why.c_str());
  return 1;
}

#ifdef _WIN32
constexpr const char *ProgramName = "velmora.exe";
#else
constexpr const char *ProgramName = "velmora";
#endif
} // namespace

namespace {
// Serves Config until an interrupt or the console's close; 0 after a clean end.
int Serve(StudioConfig Config, int Browser) {
  const std::string Directory = HostProgramDirectory();
  if (!Directory.empty()) Config.Program = HostJoinPath(Directory, ProgramName);
  StudioServer Server;
  std::string Error;
  if (!StudioOpen(Server, Config, Error)) return Usage(Error);
  StudioClearLeftPictureFolders();
  const std::string Address = StudioAddress(Server.State);
  std::printf("VELMORA Studio: %s\n", Address.c_str());
  std::fflush(stdout);
  if (Browser && !HostOpenBrowser(Address))
    std::fprintf(stderr, "velmora --studio: no browser could be opened; open the address above.\n");
  HostOnConsoleClose([&Server] { StudioStop(Server); });
  StudioServe(Server, 1);
  StudioRemovePictureFolder();
  return 0;
}
} // namespace

int CommandStudio(const CommandArguments &Arguments) {
  StudioConfig Config;
  const int Browser = !Arguments.Has("--no-browser");
  if (Arguments.Has("--port")) {
    const std::string Value = Arguments.Value("--port", "");
    if (Value.empty() || Value.size() > 5 ||
        Value.find_first_not_of("0123456789") != std::string::npos || std::stoi(Value) > 65535)
      return Usage("--port takes a port number from 0 to 65535");
    Config.Port = std::stoi(Value);
  }
  Config.Folders = Arguments.Operands;
  if (Config.Folders.empty()) Config.Folders.push_back(".");
  return Serve(Config, Browser);
}

int StudioStartedAlone(const std::string &CarSet) {
  StudioConfig Config;
  Config.Folders.push_back(".");
  if (!CarSet.empty()) {
    Config.Open = HostResolvePath(CarSet);
    const size_t Cut = Config.Open.find_last_of(HostSeparator() == '/' ? "/" : "/\\");
    // The folder above it, a root kept whole ("/", "C:\\").
    if (Cut != std::string::npos)
      Config.Folders[0] =
          Config.Open.substr(0, Cut == 0 || (Cut == 2 && Config.Open[1] == ':') ? Cut + 1 : Cut);
  }
  return Serve(Config, 1);
}
