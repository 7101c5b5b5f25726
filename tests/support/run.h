// run.h - test support: scratch directories and running a program as a user would
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with all it holds.
struct ScratchDir {
  std::string Path;
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  // Path and Name joined as the program joins them on this host.
  std::string operator/(const std::string &Name) const;
};

struct RunResult {
  int Status = -1;    // exit status, or -1 when it did not exit normally
  int Signal = 0;     // the signal that ended it, 0 when it exited (always 0 on Windows)
  std::string Stderr; // everything written to standard error
  std::string Stdout; // everything written to standard output
};

// Runs Program with Args (argument zero is Program) in the directory WorkDir, standard input
// empty, and waits for it. On Windows the arguments are quoted by the Windows rules.
// With AsUser >= 0 (a test running as root) the program runs as that unprivileged user id.
// Each run is kept in ProgramRuns, so that a failed assertion of the test shows what it printed.
RunResult RunProgram(const std::string &Program, const std::vector<std::string> &Args,
                     const std::string &WorkDir, int AsUser = -1);
// RunProgram without the record: the host's own start and wait.
RunResult RunProgramOnHost(const std::string &Program, const std::vector<std::string> &Args,
                           const std::string &WorkDir, int AsUser);
// The programs this test has run so far: each one's command line and standard error.
struct ProgramRun {
  std::string CommandLine;
  int Status = -1;
  std::string Stderr;
};
std::vector<ProgramRun> &ProgramRuns();
#ifdef _WIN32
// Runs Program as RunProgram does; once the file Signal exists, sends Event (CTRL_C_EVENT or
// CTRL_BREAK_EVENT) to every program on this console, which this one ignores. Delivered is 0
// when the event could not be sent (no console) or the program did not end within a minute
// after it; it is then ended by force.
RunResult RunProgramAndInterrupt(const std::string &Program, const std::vector<std::string> &Args,
                                 const std::string &WorkDir, const std::string &Signal,
                                 unsigned long Event, int &Delivered);
#endif
// 1 when a program can be started in a working folder deeper than MAX_PATH; 0 with Why when
// this Windows (or Wine) does not allow it.
int DeepWorkDirsRun(std::string &Why);
// An unprivileged user id to run as, or -1 when the test cannot switch users.
int UnprivilegedUser();

// Path as std::filesystem takes it. Paths are UTF-8 on every host; a plain narrow string would
// be read in the ANSI code page on Windows.
std::filesystem::path FsPath(const std::string &Path);
// The UTF-8 text of a std::filesystem path.
std::string Utf8Of(const std::filesystem::path &Path);

std::vector<uint8_t> ReadWholeFile(const std::string &Path);
void WriteWholeFile(const std::string &Path, const std::vector<uint8_t> &Bytes);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string &Path);
// Every regular file under Root, by its path relative to Root with "/" between the parts, with
// its bytes.
std::map<std::string, std::vector<uint8_t>> TreeContents(const std::string &Root);
// 1 when the test runs as root, where file permissions do not bite.
int RunningAsRoot();

#ifdef _WIN32
inline constexpr int OnWindows = 1;
#else
inline constexpr int OnWindows = 0;
#endif
// 1 when this Windows program runs under Wine.
int UnderWine();

// Sets or removes a variable of this process's environment, which programs it starts inherit.
void SetEnv(const std::string &Name, const std::string &Value);
void UnsetEnv(const std::string &Name);
// The separator between the directories of PATH.
char PathListSeparator();

// Path with each "/" turned into the host's own separator.
std::string NativePath(const std::string &Path);
// The permission bits (as 0644) of a file, -1 when it cannot be told. Windows keeps only a
// read-only mark: 0444 when it is set, 0666 when not.
int ModeOf(const std::string &Path);
// Mode as this host keeps it, for comparing with ModeOf.
int HostMode(int Mode);
// Sets the permission bits; on Windows only their owner write bit counts.
void SetMode(const std::string &Path, int Mode);
// Run as User, everything under Root is readable but Path (relative to Root): root owns it
// and keeps it from everyone. POSIX hosts only.
void MakeUnreadableToUser(const std::string &Root, const std::string &Path, int User);
// Turns a runnable program into a file that cannot be started: its execute bits go on a POSIX
// host, its content on Windows, which has no such bits.
void MakeNotRunnable(const std::string &Path);
