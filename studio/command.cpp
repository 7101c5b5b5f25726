// command.cpp - velmora --studio [<folder>...] [--port N] [--no-browser]: the Studio started
// from the command line, served until an interrupt
#include "studio/command.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/browser.h"
#include "host/path.h"
#include "host/resolve.h"
#include "host/signals.h"
#include "host/store.h"
#include "studio/api.h"
#include "studio/operations.h"
#include "studio/server.h"
#include "studio/views.h"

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
// A port of the user's own among 40000 to 48999, from the user's name: the same at each start.
int OwnPort() {
  const char *Name = std::getenv("USER");
  if (!Name) Name = std::getenv("USERNAME");
  uint32_t Hash = 2166136261u; // FNV-1a
  for (const char *C = Name ? Name : ""; *C; ++C)
    Hash = (Hash ^ static_cast<unsigned char>(*C)) * 16777619u;
  return 40000 + static_cast<int>(Hash % 9000);
}

// Serves Config until an interrupt or the console's close; 0 after a clean end.
int Serve(StudioConfig Config, int Browser) {
  const std::string Directory = HostProgramDirectory();
  if (!Directory.empty()) Config.Program = HostJoinPath(Directory, ProgramName);
  StudioServer Server;
  std::string Error;
  // Without --port, the user's own port first: the page's address, and with it what the
  // browser keeps for it (the drafts of unsaved edits), stays the same from one start to the
  // next. Any free port when another program has it.
  const int Chosen = Config.Port;
  if (Chosen < 0) Config.Port = OwnPort();
  if (!StudioOpen(Server, Config, Error) && Chosen < 0) {
    Config.Port = 0;
    Error.clear();
    StudioOpen(Server, Config, Error);
  }
  if (!Error.empty()) return Usage(Error);
  StudioClearLeftPictureFolders();
  StudioClearLeftWorkFolders();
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
  Config.Port = -1; // none given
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
  Config.Port = -1;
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
