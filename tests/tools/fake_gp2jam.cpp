// fake_gp2jam.cpp - a stand-in converter for the tests: records each call, then does as told
//
// FAKE_GP2JAM_RECORD  directory; call N (0, 1, ...) writes there
//                       N.args  every argument, argument zero first, one a line
//                       N.bmp   a copy of the file named after -B
//                       N.mode  the permission bits of the file named after -J, in octal
//                       N.exe   the path of this program's own file
//                       N.pid   its process id and its parent's
// FAKE_GP2JAM_EXIT     exit code (default 0)
// FAKE_GP2JAM_FAIL_ON  exit 1 when the -J argument contains this text
// FAKE_GP2JAM_SIGNAL   end by this signal
// FAKE_GP2JAM_HANG     when set, wait until killed
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static std::string Env(const char *Name) {
  const char *Value = std::getenv(Name);
  return Value ? Value : "";
}

static void Put(const std::string &Path, const std::string &Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

int main(int argc, char **argv) {
  std::string Bmp, Jam;
  for (int i = 1; i < argc; ++i) {
    const std::string Arg = argv[i];
    if (Arg.rfind("-B", 0) == 0) Bmp = Arg.substr(2);
    if (Arg.rfind("-J", 0) == 0) Jam = Arg.substr(2);
  }

  const std::string Record = Env("FAKE_GP2JAM_RECORD");
  if (!Record.empty()) {
    int N = 0;
    while (access((Record + "/" + std::to_string(N) + ".args").c_str(), F_OK) == 0)
      ++N;
    const std::string Base = Record + "/" + std::to_string(N);
    std::ifstream In(Bmp, std::ios::binary);
    Put(Base + ".bmp", std::string(std::istreambuf_iterator<char>(In), {}));
    struct stat St = {};
    char Mode[16] = "missing";
    if (stat(Jam.c_str(), &St) == 0) std::snprintf(Mode, sizeof Mode, "%o", St.st_mode & 07777);
    Put(Base + ".mode", Mode);
    char Exe[4096] = {};
    const ssize_t Got = readlink("/proc/self/exe", Exe, sizeof Exe - 1);
    Put(Base + ".exe", Got > 0 ? std::string(Exe, static_cast<size_t>(Got)) : "");
    Put(Base + ".pid", std::to_string(getpid()) + " " + std::to_string(getppid()));
    std::string Args;
    for (int i = 0; i < argc; ++i)
      Args += std::string(argv[i]) + "\n";
    Put(Base + ".args.part", Args);
    // Renamed last, so a test that sees the .args file finds the others complete.
    std::rename((Base + ".args.part").c_str(), (Base + ".args").c_str());
  }

  if (!Env("FAKE_GP2JAM_HANG").empty())
    for (;;)
      pause();
  if (!Env("FAKE_GP2JAM_SIGNAL").empty()) raise(std::atoi(Env("FAKE_GP2JAM_SIGNAL").c_str()));
  const std::string FailOn = Env("FAKE_GP2JAM_FAIL_ON");
  if (!FailOn.empty() && Jam.find(FailOn) != std::string::npos) return 1;
  return std::atoi(Env("FAKE_GP2JAM_EXIT").c_str());
}
