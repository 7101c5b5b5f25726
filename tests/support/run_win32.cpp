// run_win32.cpp - test support on Windows: scratch directories and running programs
#include "support/run.h"

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <windows.h>

#include "host/argv.h"
#include "host/win32/handle.h"
#include "host/win32/wide.h"

// Names are UTF-8 here as in the programs: the system is asked through its W functions.
ScratchDir::ScratchDir() {
  wchar_t Temp[MAX_PATH + 1];
  const DWORD Length = GetTempPathW(MAX_PATH + 1, Temp);
  if (Length == 0 || Length > MAX_PATH) throw std::runtime_error("GetTempPath failed");
  std::string Base = HostUtf8(std::wstring(Temp, Length));
  if (Base.back() == '\\') Base.pop_back();
  std::random_device Seed;
  for (int Try = 0; Try < 100; ++Try) {
    Path = Base + "\\velmora-test-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(Seed() % 1000000);
    if (CreateDirectoryW(HostUtf16(Path).c_str(), nullptr)) return;
  }
  throw std::runtime_error("cannot make a scratch directory");
}

namespace {
// Path's full form with the "\\?\" prefix, so that a tree deeper than MAX_PATH can be walked:
// std::filesystem's listing on this runtime goes no deeper (and lists the working directory
// instead).
std::wstring LongForm(const std::string &Path) {
  const std::wstring Wide = HostUtf16(Path);
  std::wstring Full(GetFullPathNameW(Wide.c_str(), 0, nullptr, nullptr), L'\0');
  Full.resize(
      GetFullPathNameW(Wide.c_str(), static_cast<DWORD>(Full.size()), Full.data(), nullptr));
  return Full.starts_with(L"\\\\") ? Full : L"\\\\?\\" + Full;
}

// Calls Each with the name and attributes of every entry of Dir but "." and "..".
void ForEachEntry(const std::wstring &Dir,
                  const std::function<void(const std::wstring &, DWORD)> &Each) {
  WIN32_FIND_DATAW Found;
  const HANDLE Find = FindFirstFileW((Dir + L"\\*").c_str(), &Found);
  if (Find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring Name = Found.cFileName;
    if (Name != L"." && Name != L"..") Each(Name, Found.dwFileAttributes);
  } while (FindNextFileW(Find, &Found));
  FindClose(Find);
}

// Clears the read-only marks a test set, so everything can be removed; a link to a directory
// goes, not what it names.
void RemoveTree(const std::wstring &Dir) {
  ForEachEntry(Dir, [&](const std::wstring &Name, DWORD Attributes) {
    const std::wstring Entry = Dir + L"\\" + Name;
    SetFileAttributesW(Entry.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(Attributes & FILE_ATTRIBUTE_DIRECTORY))
      DeleteFileW(Entry.c_str());
    else if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT)
      RemoveDirectoryW(Entry.c_str());
    else
      RemoveTree(Entry);
  });
  RemoveDirectoryW(Dir.c_str());
}
} // namespace

ScratchDir::~ScratchDir() {
  RemoveTree(LongForm(Path));
}

std::vector<std::string> ListDir(const std::string &Path) {
  std::vector<std::string> Names;
  ForEachEntry(LongForm(Path),
               [&](const std::wstring &Name, DWORD) { Names.push_back(HostUtf8(Name)); });
  std::sort(Names.begin(), Names.end());
  return Names;
}

namespace {
// A temporary file that the child writes through an inherited handle; gone when closed.
HandlePtr CaptureFile() {
  wchar_t Dir[MAX_PATH + 1], Name[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, Dir);
  GetTempFileNameW(Dir, L"vel", 0, Name);
  SECURITY_ATTRIBUTES Inherit = {sizeof Inherit, nullptr, TRUE};
  return HandlePtr(CreateFileW(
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
  HandlePtr In(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit,
                           OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW Startup = {};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = In.get();
  Startup.hStdOutput = Out.get();
  Startup.hStdError = Err.get();
  std::vector<std::string> Line = {Program};
  Line.insert(Line.end(), Args.begin(), Args.end());
  std::wstring CommandLine = HostUtf16(HostWindowsCommandLine(Line).substr(1));
  const std::wstring Dir = HostUtf16(WorkDir);
  PROCESS_INFORMATION Child = {};
  // As the converter's start: a loaded Wine refuses some starts with ERROR_INTERNAL_ERROR.
  BOOL Started = FALSE;
  for (int Try = 0; Try < 5 && !Started; ++Try) {
    if (Try > 0) Sleep(20u << Try);
    Started =
        CreateProcessW(HostUtf16(Program).c_str(), CommandLine.data(), nullptr, nullptr, TRUE,
                       Flags, nullptr, WorkDir.empty() ? nullptr : Dir.c_str(), &Startup, &Child);
    if (!Started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!Started) {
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

RunResult RunProgramOnHost(const std::string &Program, const std::vector<std::string> &Args,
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
    for (int Wait = 0;
         Wait < 6000 && GetFileAttributesW(HostUtf16(Signal).c_str()) == INVALID_FILE_ATTRIBUTES;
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

int DeepWorkDirsRun(std::string &Why) {
  if (UnderWine()) {
    Why = "Wine 8 starts no program in a working folder of 259 characters or more: the new "
          "process says it cannot open it and runs in the Windows folder instead";
    return 0;
  }
  // Windows 10 1607 and later, when long paths are enabled for the system.
  using Query = BOOLEAN(WINAPI *)();
  const auto Enabled = reinterpret_cast<Query>(reinterpret_cast<void *>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlAreLongPathsEnabled")));
  if (Enabled && Enabled()) return 1;
  Why = "this Windows keeps a working folder within MAX_PATH: long paths are not enabled "
        "(LongPathsEnabled)";
  return 0;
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
  const DWORD Attributes = GetFileAttributesW(HostUtf16(Path).c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return -1;
  return (Attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

int HostMode(int Mode) {
  return (Mode & 0200) ? 0666 : 0444;
}

void SetMode(const std::string &Path, int Mode) {
  const std::wstring Name = HostUtf16(Path);
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return;
  const DWORD ReadOnly = FILE_ATTRIBUTE_READONLY;
  SetFileAttributesW(Name.c_str(),
                     (Mode & 0200) ? (Attributes & ~ReadOnly) : (Attributes | ReadOnly));
}

void MakeNotRunnable(const std::string &Path) {
  WriteWholeFile(Path, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'g', 'r', 'a', 'm', '\n'});
}

void MakeUnreadableToUser(const std::string &, const std::string &, int) {}
