// folder.cpp - the part of the folders resolved once that is the same on every host: relative
// paths taken apart, and the names of new files beside a target
#include "host/folder.h"
#include "host/folder_parts.h"
#include "host/path.h"

#include <cctype>

HostError HostRelativeParts(const std::string &Relative, std::vector<std::string> &Parts) {
  Parts.clear();
#ifdef _WIN32
  const auto Separator = [](char C) { return C == '/' || C == '\\'; };
#else
  const auto Separator = [](char C) { return C == '/'; };
#endif
  if (!Relative.empty() && Separator(Relative[0]))
    return HostFail(HostErrorKind::Outside, "an absolute path leads out of the folder");
  size_t At = 0;
  while (At <= Relative.size()) {
    size_t End = At;
    while (End < Relative.size() && !Separator(Relative[End]))
      ++End;
    const std::string Name = Relative.substr(At, End - At);
    if (Name == "..") return HostFail(HostErrorKind::Outside, "\"..\" leads out of the folder");
#ifdef _WIN32
    if (Name.find(':') != std::string::npos)
      return HostFail(HostErrorKind::Outside, "a drive or a stream leads out of the folder");
#endif
    if (!Name.empty() && Name != ".") Parts.push_back(Name);
    At = End + 1;
  }
  return {};
}

std::string HostJoinParts(const std::vector<std::string> &Parts, size_t Count) {
  std::string Joined;
  for (size_t i = 0; i < Count && i < Parts.size(); ++i)
    Joined += (i ? "/" : "") + Parts[i];
  return Joined;
}

std::string HostPathIn(const HostFolder &Folder, const std::string &Relative) {
  if (Relative.empty() || Relative == ".") return Folder.Path;
  if (Folder.Path.empty()) return Relative;
  return HostJoinPath(Folder.Path, Relative);
}

std::string HostBesideName(const std::string &Name, unsigned long Process, unsigned long N) {
  return Name + ".velmora-" + std::to_string(Process) + "-" + std::to_string(N);
}

static size_t Digits(const std::string &Text, size_t At) {
  size_t End = At;
  while (End < Text.size() && std::isdigit(static_cast<unsigned char>(Text[End])))
    ++End;
  return End - At;
}

int HostIsBesideName(const std::string &Name) {
  static const std::string Mark = ".velmora-";
  const size_t At = Name.rfind(Mark);
  if (At == std::string::npos || At == 0) return 0;
  size_t Next = At + Mark.size();
  const size_t Process = Digits(Name, Next);
  if (Process == 0) return 0;
  Next += Process;
  if (Next == Name.size()) return 1;
  if (Name[Next] != '-') return 0;
  const size_t Count = Digits(Name, Next + 1);
  return Count > 0 && Next + 1 + Count == Name.size();
}
