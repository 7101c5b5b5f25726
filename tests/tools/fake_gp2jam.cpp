// fake_gp2jam.cpp - a stand-in converter for the tests: records each call, then does as told
//
// FAKE_GP2JAM_RECORD  directory; call N (0, 1, ...) writes there
//                       N.args  every argument, argument zero first, one a line
//                       N.bmp   a copy of the file named after -B
//                       N.mode  the permission bits of the file named after -J, in octal
//                       N.exe   the path of this program's own file
//                       N.pid   its process id and its parent's (0 on Windows)
// FAKE_GP2JAM_EXIT     exit code (default 0)
// FAKE_GP2JAM_FAIL_ON  exit 1 when the -J argument contains this text
// FAKE_GP2JAM_SIGNAL   end by this signal (on Windows: end as a crash does)
// FAKE_GP2JAM_HANG     when set, wait until killed
// FAKE_GP2JAM_WRITE    this text written over the start of the -J file in place, as a DOS
//                      converter writes (never creating it)
// FAKE_GP2JAM_SWAP     "<folder>|<target>" (POSIX): the folder moved aside to <folder>.moved and
//                      a symbolic link to <target> put in its place, once, before the write
//                      above
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "host/argv.h"
#include "host/file.h"

// What differs by host: its own file, its parent, and waiting to be killed.
#ifdef _WIN32
static std::string OwnFile() {
  char Exe[MAX_PATH] = {};
  const DWORD Got = GetModuleFileNameA(nullptr, Exe, MAX_PATH);
  return std::string(Exe, Got);
}
static std::string Pids() {
  return std::to_string(GetCurrentProcessId()) + " 0";
}
// Ends on a Ctrl-C or Ctrl-Break as Windows ends a console program (Wine's default ends it with
// status 0 instead).
static void Hang() {
  SetConsoleCtrlHandler([](DWORD) -> BOOL { ExitProcess(STATUS_CONTROL_C_EXIT); }, TRUE);
  for (;;)
    Sleep(INFINITE);
}
// Windows has no signals to end a process by: it ends as a crash does.
static void EndBySignal(int) {
  TerminateProcess(GetCurrentProcess(), 0xC0000005u);
}
#else
static std::string OwnFile() {
  char Exe[4096] = {};
  const ssize_t Got = readlink("/proc/self/exe", Exe, sizeof Exe - 1);
  return Got > 0 ? std::string(Exe, static_cast<size_t>(Got)) : "";
}
static std::string Pids() {
  return std::to_string(getpid()) + " " + std::to_string(getppid());
}
static void Hang() {
  for (;;)
    pause();
}
static void EndBySignal(int Signal) {
  raise(Signal);
}
#endif

static std::string Env(const char *Name) {
  const char *Value = std::getenv(Name);
  return Value ? Value : "";
}

static void Put(const std::string &Path, const std::string &Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

int main(int argc, char **argv) {
  // As the real converter splits its command line.
  const std::vector<std::string> Argv = HostArguments(argc, argv);
  std::string Bmp, Jam;
  for (size_t i = 1; i < Argv.size(); ++i) {
    const std::string &Arg = Argv[i];
    if (Arg.rfind("-B", 0) == 0) Bmp = Arg.substr(2);
    if (Arg.rfind("-J", 0) == 0) Jam = Arg.substr(2);
  }

  const std::string Record = Env("FAKE_GP2JAM_RECORD");
  if (!Record.empty()) {
    int N = 0;
    while (HostExists(Record + "/" + std::to_string(N) + ".args"))
      ++N;
    const std::string Base = Record + "/" + std::to_string(N);
    std::ifstream In(Bmp, std::ios::binary);
    Put(Base + ".bmp", std::string(std::istreambuf_iterator<char>(In), {}));
    struct stat St = {};
    char Mode[16] = "missing";
    if (stat(Jam.c_str(), &St) == 0) std::snprintf(Mode, sizeof Mode, "%o", St.st_mode & 07777);
    Put(Base + ".mode", Mode);
    Put(Base + ".exe", OwnFile());
    Put(Base + ".pid", Pids());
    std::string Args;
    for (const std::string &Arg : Argv)
      Args += Arg + "\n";
    Put(Base + ".args.part", Args);
    // Renamed last, so a test that sees the .args file finds the others complete.
    std::rename((Base + ".args.part").c_str(), (Base + ".args").c_str());
  }

  const std::string Swap = Env("FAKE_GP2JAM_SWAP");
#ifndef _WIN32
  if (const size_t Bar = Swap.find('|'); Bar != std::string::npos) {
    const std::string Folder = Swap.substr(0, Bar);
    struct stat Moved;
    if (stat((Folder + ".moved").c_str(), &Moved) != 0 &&
        (std::rename(Folder.c_str(), (Folder + ".moved").c_str()) != 0 ||
         symlink(Swap.substr(Bar + 1).c_str(), Folder.c_str()) != 0))
      return 3;
  }
#endif
  if (const std::string Text = Env("FAKE_GP2JAM_WRITE"); !Text.empty()) {
    std::fstream Out(Jam, std::ios::binary | std::ios::in | std::ios::out);
    if (Out) Out << Text;
  }

  if (!Env("FAKE_GP2JAM_HANG").empty()) Hang();
  if (!Env("FAKE_GP2JAM_SIGNAL").empty()) EndBySignal(std::atoi(Env("FAKE_GP2JAM_SIGNAL").c_str()));
  const std::string FailOn = Env("FAKE_GP2JAM_FAIL_ON");
  if (!FailOn.empty() && Jam.find(FailOn) != std::string::npos) return 1;
  return std::atoi(Env("FAKE_GP2JAM_EXIT").c_str());
}
