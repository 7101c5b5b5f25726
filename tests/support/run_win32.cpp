// run_win32.cpp - test support on Windows: scratch directories and running programs
#include "support/run.h"

#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <windows.h>

#include "host/argv.h"
#include "host/win32/handle.h"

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
// A temporary file that the child writes through an inherited handle; gone when closed.
HandlePtr CaptureFile() {
  char Dir[MAX_PATH + 1], Name[MAX_PATH + 1];
  GetTempPathA(sizeof Dir, Dir);
  GetTempFileNameA(Dir, "vel", 0, Name);
  SECURITY_ATTRIBUTES Inherit = {sizeof Inherit, nullptr, TRUE};
  return HandlePtr(CreateFileA(
      Name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      &Inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

// The text a program wrote, its line ends (CR LF in text mode here) as "\n".
std::string Drain(HANDLE File) {
  std::string Text;
  SetFilePointer(File, 0, nullptr, FILE_BEGIN);
  char Buffer[4096];
  DWORD Got = 0;
  while (ReadFile(File, Buffer, sizeof Buffer, &Got, nullptr) && Got > 0)
    Text.append(Buffer, Got);
  std::string Lines;
  for (size_t i = 0; i < Text.size(); ++i)
    if (!(Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')) Lines += Text[i];
  return Lines;
}
} // namespace

namespace {
// Runs Program; During, when given, is called with the started process, and says whether it
// ended in time.
RunResult Run(const std::string &Program, const std::vector<std::string> &Args,
              const std::string &WorkDir, DWORD Flags,
              const std::function<int(const PROCESS_INFORMATION &)> &During) {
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
  if (!CreateProcessA(Program.c_str(), CommandLine.data(), nullptr, nullptr, TRUE, Flags, nullptr,
                      WorkDir.empty() ? nullptr : WorkDir.c_str(), &Startup, &Child)) {
    Result.Stderr = "CreateProcess failed with error " + std::to_string(GetLastError());
    return Result;
  }
  CloseHandle(Child.hThread);
  if (During && !During(Child)) TerminateProcess(Child.hProcess, 99);
  WaitForSingleObject(Child.hProcess, INFINITE);
  DWORD Code = 0;
  GetExitCodeProcess(Child.hProcess, &Code);
  CloseHandle(Child.hProcess);
  Result.Status = static_cast<int>(Code);
  Result.Stderr = Drain(Err.get());
  Result.Stdout = Drain(Out.get());
  return Result;
}
} // namespace

RunResult RunProgram(const std::string &Program, const std::vector<std::string> &Args,
                     const std::string &WorkDir, int) {
  return Run(Program, Args, WorkDir, 0, nullptr);
}

RunResult RunProgramAndInterrupt(const std::string &Program, const std::vector<std::string> &Args,
                                 const std::string &WorkDir, const std::string &Signal,
                                 unsigned long Event, int &Delivered) {
  Delivered = 0;
  // Only the programs started get the event; a handler is not inherited, so they do not
  // ignore it.
  const PHANDLER_ROUTINE Ignore = [](DWORD) -> BOOL { return TRUE; };
  SetConsoleCtrlHandler(Ignore, TRUE);
  RunResult Result = Run(Program, Args, WorkDir, 0, [&](const PROCESS_INFORMATION &Child) {
    for (int Wait = 0; Wait < 6000 && GetFileAttributesA(Signal.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++Wait)
      Sleep(10);
    if (!GenerateConsoleCtrlEvent(Event, 0)) return 0;
    Delivered = WaitForSingleObject(Child.hProcess, 60000) == WAIT_OBJECT_0;
    return Delivered;
  });
  // Let an event still on its way arrive before the handler goes.
  Sleep(100);
  SetConsoleCtrlHandler(Ignore, FALSE);
  return Result;
}

int RunningAsRoot() {
  return 0;
}

int UnprivilegedUser() {
  return -1;
}

int UnderWine() {
  const HMODULE Ntdll = GetModuleHandleA("ntdll.dll");
  return Ntdll && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

void SetEnv(const std::string &Name, const std::string &Value) {
  SetEnvironmentVariableA(Name.c_str(), Value.c_str());
  _putenv_s(Name.c_str(), Value.c_str());
}

void UnsetEnv(const std::string &Name) {
  SetEnvironmentVariableA(Name.c_str(), nullptr);
  _putenv_s(Name.c_str(), "");
}

char PathListSeparator() {
  return ';';
}

std::string NativePath(const std::string &Path) {
  std::string Native = Path;
  for (char &C : Native)
    if (C == '/') C = '\\';
  return Native;
}

int ModeOf(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesA(Path.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return -1;
  return (Attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

int HostMode(int Mode) {
  return (Mode & 0200) ? 0666 : 0444;
}

void SetMode(const std::string &Path, int Mode) {
  const DWORD Attributes = GetFileAttributesA(Path.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return;
  const DWORD ReadOnly = FILE_ATTRIBUTE_READONLY;
  SetFileAttributesA(Path.c_str(),
                     (Mode & 0200) ? (Attributes & ~ReadOnly) : (Attributes | ReadOnly));
}

void MakeNotRunnable(const std::string &Path) {
  WriteWholeFile(Path, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'g', 'r', 'a', 'm', '\n'});
}

void MakeUnreadableToUser(const std::string &, const std::string &, int) {}
