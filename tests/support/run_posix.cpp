// run_posix.cpp - test support on a POSIX host: scratch directories and running programs
#include "support/run.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives tests scratch directories, a way to run a program and collect its output, and small
// helpers for file modes, ownership and the environment. A run forks, the child redirects its
// streams and calls execv, and the parent waits before reading what was written. UnprivilegedUser
// supplies the AsUser value for such a run, where a negative number means no change of user.
ScratchDir::ScratchDir() {
  const char *Tmp = std::getenv("TMPDIR");
  std::string Template = std::string(Tmp && *Tmp ? Tmp : "/tmp") + "/velmora-test-XXXXXX";
  if (!mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
  Path = Template;
}

ScratchDir::~ScratchDir() {
  std::error_code Ignored;
  // Give back permissions a test took away, so everything can be removed.
  for (auto It = std::filesystem::recursive_directory_iterator(Path, Ignored);
       It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored))
    std::filesystem::permissions(It->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ignored);
  std::filesystem::remove_all(Path, Ignored);
}

std::vector<std::string> ListDir(const std::string &Path) {
  std::vector<std::string> Names;
  std::error_code Ignored;
  // A directory that cannot be opened gives an empty list, not an exception.
  for (const auto &Entry : std::filesystem::directory_iterator(Path, Ignored))
    Names.push_back(Entry.path().filename().string());
  // The system lists entries in no fixed order, so sorting makes results comparable.
  std::sort(Names.begin(), Names.end());
  return Names;
}

static std::string Drain(int Fd) {
  std::string Text;
  char Buffer[4096];
  ssize_t Got;
  while ((Got = read(Fd, Buffer, sizeof Buffer)) > 0)
    Text.append(Buffer, static_cast<size_t>(Got));
  return Text;
}

RunResult RunProgramOnHost(const std::string &Program, const std::vector<std::string> &Args,
                           const std::string &WorkDir, int AsUser) {
  // Output goes to temporary files, so a chatty child never blocks on a full pipe.
  FILE *Err = std::tmpfile();
  FILE *Out = std::tmpfile();
  RunResult Result;
  const pid_t Child = fork();
  if (Child == 0) {
    // The group goes first: once setuid has given up root, setgid would be refused. Status 125
    // marks a failure here, 126 a failed chdir and 127 a failed execv.
    if (AsUser >= 0 &&
        (setgid(static_cast<gid_t>(AsUser)) != 0 || setuid(static_cast<uid_t>(AsUser)) != 0))
      _exit(125);
    if (!WorkDir.empty() && chdir(WorkDir.c_str()) != 0) _exit(126);
    const int Null = open("/dev/null", O_RDONLY);
    dup2(Null, 0);
    dup2(fileno(Out), 1);
    dup2(fileno(Err), 2);
    std::vector<char *> Argv;
    Argv.push_back(const_cast<char *>(Program.c_str()));
    for (const std::string &Arg : Args)
      Argv.push_back(const_cast<char *>(Arg.c_str()));
    Argv.push_back(nullptr);
    execv(Program.c_str(), Argv.data());
    // _exit skips the exit handlers and stdio flushing that the child copied from the test
    // process.
    _exit(127);
  }
  int WaitStatus = 0;
  waitpid(Child, &WaitStatus, 0);
  if (WIFEXITED(WaitStatus))
    Result.Status = WEXITSTATUS(WaitStatus);
  else if (WIFSIGNALED(WaitStatus))
    Result.Signal = WTERMSIG(WaitStatus);
  // Parent and child share one file offset, which the child's writes left at the end; without
  // rewinding, Drain would read nothing.
  std::rewind(Err);
  std::rewind(Out);
  Result.Stderr = Drain(fileno(Err));
  Result.Stdout = Drain(fileno(Out));
  std::fclose(Err);
  std::fclose(Out);
  return Result;
}

int RunningAsRoot() {
  return geteuid() == 0;
}

int UnprivilegedUser() {
  if (!RunningAsRoot()) return -1;
  // The conventional "nobody"; the test then skips visibly if it cannot use it.
  return 65534;
}

int UnderWine() {
  return 0;
}

void SetEnv(const std::string &Name, const std::string &Value) {
  // The 1 replaces an existing value. Programs started later inherit it, as execv passes on the
  // current environment.
  setenv(Name.c_str(), Value.c_str(), 1);
}

void UnsetEnv(const std::string &Name) {
  unsetenv(Name.c_str());
}

char PathListSeparator() {
  return ':';
}

std::string NativePath(const std::string &Path) {
  return Path;
}

int ModeOf(const std::string &Path) {
  struct stat St;
  // 07777 keeps the permission, set-id and sticky bits and drops the file type, so a regular file
  // of 0100644 gives 0644.
  return stat(Path.c_str(), &St) == 0 ? static_cast<int>(St.st_mode & 07777) : -1;
}

int HostMode(int Mode) {
  return Mode;
}

void SetMode(const std::string &Path, int Mode) {
  chmod(Path.c_str(), static_cast<mode_t>(Mode));
}

void MakeNotRunnable(const std::string &Path) {
  // Clears the three execute bits: 0755 becomes 0644.
  SetMode(Path, ModeOf(Path) & ~0111);
}

void MakeUnreadableToUser(const std::string &Root, const std::string &Path, int User) {
  for (const auto &Entry : std::filesystem::recursive_directory_iterator(Root))
    lchown(Entry.path().c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User));
  lchown(Root.c_str(), static_cast<uid_t>(User), static_cast<gid_t>(User));
  chmod(Root.c_str(), 0755);
  // Comes after the walk, which gave this entry to User too. Owned by root with mode 0, it can't
  // be opened by User or have its mode restored by them.
  lchown((Root + "/" + Path).c_str(), 0, 0);
  chmod((Root + "/" + Path).c_str(), 0);
}

int DeepWorkDirsRun(std::string &) {
  return 1;
}
