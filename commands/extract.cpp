// extract.cpp - the car set taken apart into files a modder can edit
#include "commands/extract.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "artwork/convert.h"
#include "carset/text.h"
#include "carset/toml.h"
#include "commands/look.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/replace.h"
#include "host/signals.h"

namespace {
struct Output {
  std::string Name;
  std::vector<uint8_t> Bytes;
};

// Every file of the folder, built in memory before anything is written.
int BuildOutputs(const LookCarSet &Set, int FixGreens, std::vector<Output> *Outputs) {
  const int Count = Set.Directory.HasTyres ? BitmapCount : FirstTyreIndex;
  for (int Index = 0; Index < Count; ++Index) {
    Output Bmp{std::string(szJams[static_cast<size_t>(Index)]) + ".BMP", {}};
    if (!BitmapFileBytes(Set, Index, FixGreens, &Bmp.Bytes)) return 0;
    Outputs->push_back(std::move(Bmp));
  }
  const std::string Toml = CarSetToml(Set);
  Outputs->push_back({"CARSET.TOML", std::vector<uint8_t>(Toml.begin(), Toml.end())});
  Outputs->push_back({"SOURCE.GP2", Set.Bytes});
  return 1;
}

// The folder ready to be filled: made now (Made set), or an existing empty one that is a folder
// itself, not a link to one.
int PrepareFolder(const std::string &Folder, int *Made) {
  *Made = 0;
  const std::string Shown = TerminalText(Folder);
  const HostPathKind Kind = HostOutputKind(Folder);
  if (Kind == HostPathKind::Directory) {
    std::vector<std::string> Names;
    if (!HostListDirectory(Folder, &Names)) {
      std::fprintf(stderr, "%s\n",
                   HostErrnoReason((Shown + " - Cannot read the folder").c_str(), errno).c_str());
      return 0;
    }
    if (!Names.empty()) {
      std::fprintf(stderr, "%s - The folder is not empty; nothing was written.\n", Shown.c_str());
      return 0;
    }
    return 1;
  }
  if (Kind != HostPathKind::Missing) {
    std::fprintf(stderr, "%s - %s; nothing was written.\n", Shown.c_str(),
                 Kind == HostPathKind::Regular
                     ? "Exists and is not a folder"
                     : (std::string("It is ") + HostPathKindName(Kind) + ", not a folder").c_str());
    return 0;
  }
  if (!HostMakeDirectory(Folder)) {
    std::fprintf(stderr, "%s\n",
                 HostErrnoReason((Shown + " - Cannot make the folder").c_str(), errno).c_str());
    return 0;
  }
  *Made = 1;
  return 1;
}
} // namespace

int CommandExtract(const CommandArguments &Arguments) {
  const std::string &Folder = Arguments.Operands[1];
  LookCarSet Set;
  if (!ReadLookCarSet(Arguments.Operands[0], Arguments.Has("--force") ? ForceDamage : RefuseDamage,
                      1, &Set))
    return 1;
  std::vector<Output> Outputs;
  if (!BuildOutputs(Set, Arguments.Has("--fix-greens"), &Outputs)) {
    std::fprintf(stderr, "%s - Error Reading Car Set File!\n", TerminalText(Set.Path).c_str());
    return 1;
  }

  // Each file is written beside its name and renamed into place; after a failure or an
  // interrupt the folder is left as it was found.
  HostCatchInterrupts();
  int Made = 0;
  if (!PrepareFolder(Folder, &Made)) return 1;
  std::vector<std::string> Written;
  const auto Undo = [&] {
    for (const std::string &Done : Written)
      HostDelete(Done);
    if (Made) HostRemoveDirectory(Folder);
  };
  for (const Output &File : Outputs) {
    if (HostInterrupted()) {
      Undo();
      return 1;
    }
    const std::string Path = HostJoinPath(Folder, File.Name);
    // Only a name that is free or a regular file: nothing put in the folder meanwhile is
    // written through or over.
    std::string Reason = OutputRefusal(Path, 1, {});
    if (!Reason.empty() || !HostReplaceFile(Path, File.Bytes, Reason)) {
      std::fprintf(stderr, "%s - %s; nothing was written.\n", TerminalText(Path).c_str(),
                   Reason.c_str());
      Undo();
      return 1;
    }
    Written.push_back(Path);
  }
  std::fprintf(stderr, "%s - %zu files written.\n", TerminalText(Folder).c_str(), Outputs.size());
  return 0;
}
