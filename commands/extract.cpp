// extract.cpp - the car set taken apart into files a modder can edit
#include "commands/extract.h"

#include <cerrno>
#include <vector>

#include "artwork/convert.h"
#include "carset/text.h"
#include "carset/toml.h"
#include "commands/look.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/folder.h"
#include "host/path.h"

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

// The folder ready to be filled, open as a handle: made now (Made set), or an existing empty one
// that is a folder itself, not a link to one. A refusal's Why is the whole message.
HostError PrepareFolder(const std::string &Folder, HostFolder &Open, int *Made) {
  *Made = 0;
  const std::string Shown = TerminalText(Folder);
  const HostPathKind Kind = HostOutputKind(Folder);
  if (Kind != HostPathKind::Directory && Kind != HostPathKind::Missing)
    return HostFail(Kind == HostPathKind::Link ? HostErrorKind::Link : HostErrorKind::NotRegular,
                    Shown + " - " +
                        (Kind == HostPathKind::Regular
                             ? std::string("Exists and is not a folder")
                             : std::string("It is ") + HostPathKindName(Kind) + ", not a folder") +
                        "; nothing was written.");
  if (Kind == HostPathKind::Missing) {
    if (!HostMakeDirectory(Folder))
      return HostFail(HostErrorKind::Io,
                      HostErrnoReason((Shown + " - Cannot make the folder").c_str(), errno));
    *Made = 1;
  }
  // Opened below its parent, never through a link put in its place since it was looked at.
  const std::string Leaf = HostBaseName(Folder);
  HostFolder Parent;
  HostError Error;
  if (Leaf.empty() || Leaf == "." || Leaf == "..")
    Error = HostOpenFolder(Folder, Open);
  else if (!(Error = HostOpenFolder(Folder.substr(0, Folder.size() - Leaf.size()), Parent)))
    Error = HostOpenFolderBeneath(Parent, Leaf, Open);
  std::vector<std::string> Names;
  if (!Error) Error = HostListFolder(Open, Names);
  if (Error) {
    if (*Made) HostRemoveDirectory(Folder);
    *Made = 0;
    // The system's words, after the host's own for what it was doing.
    const size_t Colon = Error.Why.find(": ");
    Error.Why = Shown + " - Cannot read the folder: " +
                (Colon == std::string::npos ? Error.Why : Error.Why.substr(Colon + 2));
    return Error;
  }
  if (!Names.empty())
    return HostFail(HostErrorKind::Exists,
                    Shown + " - The folder is not empty; nothing was written.");
  return {};
}
} // namespace

ExtractResult Extract(const ExtractRequest &Request, Reporter &Report) {
  ExtractResult Result;
  CommandResult &Done = Result.Done;
  const auto Refuse = [&](const HostError &Refusal) {
    SayStopped(Report, Done, Refusal);
    return Result;
  };
  LookCarSet Set;
  if (const HostError Refusal = ReadLookCarSet(
          Request.CarSet, Request.Force ? ForceDamage : RefuseDamage, 1, &Set, Report))
    return Refuse(Refusal);
  std::vector<Output> Outputs;
  if (!BuildOutputs(Set, Request.FixGreens, &Outputs))
    return Refuse(HostFail(HostErrorKind::Damaged,
                           TerminalText(Set.Path) + " - Error Reading Car Set File!"));

  // Each file is staged beside its name, all are synced together, then renamed into place and
  // the folder synced once; after a failure or a cancel the folder is left as it was found.
  HostFolder Folder;
  int Made = 0;
  if (const HostError Refusal = PrepareFolder(Request.Folder, Folder, &Made))
    return Refuse(Refusal);
  std::vector<HostStagedFile> Staged(Outputs.size());
  std::vector<std::string> Committed;
  const auto Undo = [&](const HostError &Refusal) {
    Staged.clear(); // each removes its new file
    for (const std::string &Name : Committed)
      HostRemoveAt(Folder, Name);
    if (Made) {
      Folder = HostFolder();
      HostRemoveDirectory(Request.Folder);
    }
    if (Refusal) return Refuse(Refusal);
    // Cancelled: the front end that asked says so its own way.
    Stopped(Done, HostFail(HostErrorKind::Refused, "cancelled; nothing was written"));
    return Result;
  };
  const auto Failed = [&](const std::string &Name, HostError Error) {
    Error.Why = TerminalText(HostJoinPath(Request.Folder, Name)) + " - " + Error.Why +
                "; nothing was written.";
    return Undo(Error);
  };
  std::vector<HostStagedFile *> ToSync;
  for (size_t i = 0; i < Outputs.size(); ++i) {
    if (Request.Cancelled()) return Undo({});
    if (HostError Error = HostStageFileAt(Folder, Outputs[i].Name, Outputs[i].Bytes,
                                          HostReplaceMode::CreateOnly, Staged[i]))
      return Failed(Outputs[i].Name, Error);
    ToSync.push_back(&Staged[i]);
  }
  if (Request.Cancelled()) return Undo({});
  if (HostError Error = HostSyncStaged(ToSync)) {
    Error.Why = TerminalText(Request.Folder) + " - " + Error.Why + "; nothing was written.";
    return Undo(Error);
  }
  for (size_t i = 0; i < Outputs.size(); ++i) {
    if (HostError Error = HostCommitStaged(Staged[i])) return Failed(Outputs[i].Name, Error);
    Committed.push_back(Outputs[i].Name);
  }
  HostSyncFolder(Folder);
  for (const Output &File : Outputs) {
    Done.Files.push_back({TerminalText(HostJoinPath(Request.Folder, File.Name)), FileWritten});
    Report.File(Done.Files.back());
  }
  Report.Say(TerminalText(Request.Folder) + " - " + std::to_string(Outputs.size()) +
             " files written.\n");
  return Result;
}
