// run.cpp - test support: whole files and directory listings, the same on every host
#include "support/run.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "host/path.h"

// Gives tests whole-file reading and writing, directory snapshots and a log of program runs. Paths
// travel as UTF-8 strings and pass through FsPath and Utf8Of where the standard library needs its
// own type. RunProgram hands the work to RunProgramOnHost and then adds the outcome to the list
// behind ProgramRuns.
std::string ScratchDir::operator/(const std::string &Name) const {
  return HostJoinPath(Path, Name);
}

std::filesystem::path FsPath(const std::string &Path) {
  return std::filesystem::path(std::u8string(Path.begin(), Path.end()));
}

std::string Utf8Of(const std::filesystem::path &Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

std::vector<uint8_t> ReadWholeFile(const std::string &Path) {
  std::ifstream In(FsPath(Path), std::ios::binary | std::ios::ate);
  // A file that cannot be opened gives the same empty result as an empty one.
  if (!In) return {};
  // Opening at the end makes tellg the file's size.
  std::vector<uint8_t> Bytes(static_cast<size_t>(In.tellg()));
  In.seekg(0);
  In.read(reinterpret_cast<char *>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  Bytes.resize(static_cast<size_t>(In.gcount()));
  return Bytes;
}

void WriteWholeFile(const std::string &Path, const std::vector<uint8_t> &Bytes) {
  std::ofstream Out(FsPath(Path), std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char *>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
  // This one check also catches a failed open, since writing to a failed stream leaves it failed.
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

// Directories get no entry, so an empty one does not show.
std::map<std::string, std::vector<uint8_t>> TreeContents(const std::string &Root) {
  std::map<std::string, std::vector<uint8_t>> Files;
  for (const auto &Entry : std::filesystem::recursive_directory_iterator(FsPath(Root)))
    if (Entry.is_regular_file()) {
      const std::u8string Name =
          std::filesystem::relative(Entry.path(), FsPath(Root)).generic_u8string();
      Files[std::string(Name.begin(), Name.end())] = ReadWholeFile(Utf8Of(Entry.path()));
    }
  return Files;
}

std::vector<ProgramRun> &ProgramRuns() {
  static std::vector<ProgramRun> Runs;
  return Runs;
}

RunResult RunProgram(const std::string &Program, const std::vector<std::string> &Args,
                     const std::string &WorkDir, int AsUser) {
  // The program runs before the lock is taken, so threads wait just for the append. ProgramRuns
  // itself does not lock.
  RunResult Result = RunProgramOnHost(Program, Args, WorkDir, AsUser);
  std::string Line = Program;
  for (const std::string &Arg : Args)
    Line += " " + Arg;
  // Runs in threads of one test are kept too, in the order they end.
  static std::mutex Guard;
  const std::lock_guard<std::mutex> Lock(Guard);
  ProgramRuns().push_back({Line, Result.Status, Result.Stderr});
  return Result;
}
