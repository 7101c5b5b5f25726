// run_win32.cpp - test support on Windows: scratch directories and running programs
#include "support/run.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <windows.h>

#include "host/args.h"

ScratchDir::ScratchDir() {
  char Temp[MAX_PATH + 1];
  const DWORD Length = GetTempPathA(sizeof Temp, Temp);
  if (Length == 0 || Length > MAX_PATH) throw std::runtime_error("GetTempPath failed");
  std::string Base(Temp, Length);
  if (Base.back() == '\\') Base.pop_back();
  std::random_device Seed;
  for (int Try = 0; Try < 100; ++Try) {
    Path = Base + "\\velmora-test-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(Seed() % 1000000);
    if (CreateDirectoryA(Path.c_str(), nullptr)) return;
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
  std::error_code Ignored;
  // Clear read-only marks a test set, so everything can be removed.
  for (auto It = std::filesystem::recursive_directory_iterator(Path, Ignored);
       It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored))
    SetFileAttributesA(It->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(Path, Ignored);
}

namespace {
struct HandleCloser {
  void operator()(HANDLE Handle) const {
    if (Handle && Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
};
using HandlePtr = std::unique_ptr<void, HandleCloser>;

// A temporary file that the child writes through an inherited handle; gone when closed.
HandlePtr CaptureFile() {
  char Dir[MAX_PATH + 1], Name[MAX_PATH + 1];
  GetTempPathA(sizeof Dir, Dir);
  GetTempFileNameA(Dir, "vel", 0, Name);
  SECURITY_ATTRIBUTES Inherit = {sizeof Inherit, nullptr, TRUE};
  return HandlePtr(CreateFileA(Name, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &Inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                               nullptr));
}

std::string Drain(HANDLE File) {
  std::string Text;
  SetFilePointer(File, 0, nullptr, FILE_BEGIN);
  char Buffer[4096];
  DWORD Got = 0;
  while (ReadFile(File, Buffer, sizeof Buffer, &Got, nullptr) && Got > 0)
    Text.append(Buffer, Got);
  return Text;
}
} // namespace

RunResult RunProgram(const std::string &Program, const std::vector<std::string> &Args,
                     const std::string &WorkDir, int) {
  RunResult Result;
  HandlePtr Out = CaptureFile(), Err = CaptureFile();
  SECURITY_ATTRIBUTES Inherit = {sizeof Inherit, nullptr, TRUE};
  HandlePtr In(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit,
                           OPEN_EXISTING, 0, nullptr));
  STARTUPINFOA Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = In.get();
  Startup.hStdOutput = Out.get();
  Startup.hStdError = Err.get();
  std::vector<std::string> Line = {Program};
  Line.insert(Line.end(), Args.begin(), Args.end());
  std::string CommandLine = HostWindowsCommandLine(Line).substr(1);
  PROCESS_INFORMATION Child = {};
  if (!CreateProcessA(Program.c_str(), CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      WorkDir.empty() ? nullptr : WorkDir.c_str(), &Startup, &Child))
    return Result;
  CloseHandle(Child.hThread);
  WaitForSingleObject(Child.hProcess, INFINITE);
  DWORD Code = 0;
  GetExitCodeProcess(Child.hProcess, &Code);
  CloseHandle(Child.hProcess);
  Result.Status = static_cast<int>(Code);
  Result.Stderr = Drain(Err.get());
  Result.Stdout = Drain(Out.get());
  return Result;
}

int RunningAsRoot() {
  return 0;
}

int UnprivilegedUser() {
  return -1;
}
