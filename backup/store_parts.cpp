// store_parts.cpp - the store's layout, the checks on the way to a file, batches of new files
#include "backup/store_parts.h"

#include <algorithm>
#include <cerrno>

#include "host/dir.h"
#include "host/file.h"
#include "host/folder.h"
#include "host/hash.h"
#include "host/path.h"
#include "host/store.h"

namespace {
// Takes the separator from HostJoinPath itself, so that RelativeTo splits a path at the very
// string the joins put in. It is built once and kept.
const std::string &Separator() {
  static const std::string Sep = HostJoinPath("", "");
  return Sep;
}
} // namespace

std::string RelativeTo(const std::string &Game, const std::string &Path) {
  const std::string Prefix = HostJoinPath(Game, "");
  // A Path outside Game has no prefix to drop and is converted whole. With Game "C:\GP2",
  // "C:\GP2\GAMEJAMS\A.JAM" becomes "GAMEJAMS/A.JAM".
  const size_t Start = Path.compare(0, Prefix.size(), Prefix) == 0 ? Prefix.size() : 0;
  std::string Relative;
  for (size_t At = Start; At < Path.size();) {
    if (Path.compare(At, Separator().size(), Separator()) == 0) {
      Relative += '/';
      At += Separator().size();
    } else {
      Relative += Path[At++];
    }
  }
  return Relative;
}

std::string PathUnder(const std::string &Root, const std::string &RelativePath) {
  std::string Path = Root;
  size_t Start = 0;
  // For "GAMEJAMS/A.JAM" the slash is found at 8: the loop joins the 8 characters before it, Start
  // becomes 9, and the return joins "A.JAM".
  for (size_t Slash; (Slash = RelativePath.find('/', Start)) != std::string::npos;
       Start = Slash + 1)
    Path = HostJoinPath(Path, RelativePath.substr(Start, Slash - Start));
  return HostJoinPath(Path, RelativePath.substr(Start));
}

std::string ParentOf(const std::string &Path) {
  return Path.substr(0, Path.size() - HostBaseName(Path).size());
}

// Digits is the length of the recorded hash, so a file is hashed the way its record was. StateOf
// takes no such choice: new states get the 128-bit hash.
std::string HashOf(const HostFileView &View, size_t Digits) {
  return Digits == 64 ? HostSha256(std::vector<uint8_t>(View.Data, View.Data + View.Size))
                      : HostHash128(View.Data, View.Size);
}

FileState StateOf(const std::vector<uint8_t> &Bytes) {
  return {static_cast<int64_t>(Bytes.size()), HostHash128(Bytes.data(), Bytes.size())};
}
FileState StateOf(const HostFileView &View) {
  return {static_cast<int64_t>(View.Size), HostHash128(View.Data, View.Size)};
}

HostError MakeFolder(const std::string &Path) {
  if (HostMakeDirectory(Path)) return {};
  // Saved at once, since the look at Path below may change errno.
  const int Error = errno;
  if (HostEntryKind(Path) == HostEntry::Directory) return {};
  return HostFail(HostErrorKind::Io, HostErrnoReason("cannot make the folder", Error));
}

HostError CheckWay(const std::string &Root, const std::string &Relative, bool MayBeMissing) {
  std::string Path = Root;
  size_t Start = 0;
  for (;;) {
    const size_t Slash = Relative.find('/', Start);
    // At the last part Slash is npos, and substr cuts the oversized count to what is left.
    Path = HostJoinPath(Path, Relative.substr(Start, Slash - Start));
    const HostEntry Kind = HostEntryKind(Path);
    const bool Last = Slash == std::string::npos;
    if (Kind == HostEntry::Link)
      return HostFail(HostErrorKind::Link, Path + " is a link: velmora writes nothing through it");
    // With MayBeMissing a missing part at any depth ends the walk well, as nothing can stand below
    // it.
    if (Kind == HostEntry::Missing && MayBeMissing) return {};
    if (Kind == HostEntry::Missing) return HostFail(HostErrorKind::NotFound, Path + " is missing");
    if (Kind != (Last ? HostEntry::File : HostEntry::Directory))
      return HostFail(HostErrorKind::NotRegular,
                      Path + (Last ? " is not a regular file" : " is not a folder"));
    if (Last) return {};
    Start = Slash + 1;
  }
}

std::string RunFolder(const StoreSession &S, int Number) {
  // 0 is free for this: ParseNumber refuses a folder name that begins with 0.
  if (Number == 0) return HostJoinPath(S.Folder, "LAST");
  return HostJoinPath(HostJoinPath(S.Folder, StoreRunsName), std::to_string(Number));
}

std::string RecordPath(const StoreSession &S, const RunRecord &Run) {
  return HostJoinPath(RunFolder(S, Run.Number), Run.FromVersion11 ? ManifestName : RecordName);
}

void DropRun(const StoreSession &S, const RunRecord &Run) {
  HostDelete(RecordPath(S, Run));
  // The record's removal is synced before the backups go, so that a crash between the two cannot
  // bring back a record whose backups are gone.
  HostSyncDirectory(RunFolder(S, Run.Number));
  HostRemoveTree(RunFolder(S, Run.Number));
}

HostError CouldntBackUp(const std::string &Shown, const HostError &Why) {
  return HostFail(Why.Kind, "Couldn't Back Up " + Shown + "!\n" + Why.Why);
}

void Batch::Add(const std::string &Staged, const std::string &Target, bool Sync) {
  Beside.push_back(Staged);
  Final.push_back(Target);
  if (Sync) ToSync.push_back(Staged);
  const std::string Parent = ParentOf(Target);
  // Each folder is listed once, so Commit syncs it once however many files go into it.
  if (std::find(Folders.begin(), Folders.end(), Parent) == Folders.end()) Folders.push_back(Parent);
}

void Batch::Discard() const {
  for (const std::string &Path : Beside)
    HostDelete(Path);
}

HostError Batch::Commit(size_t &Renamed) const {
  std::string Reason;
  // All contents are synced before the first rename, so that no final name comes to stand for
  // bytes not yet on disk.
  int Done = HostSyncFiles(ToSync, Reason);
  Renamed = 0;
  while (Done && Renamed < Beside.size()) {
    Done = HostRename(Beside[Renamed], Final[Renamed], Reason);
    if (Done) ++Renamed;
  }
  // If the second of three renames fails, Renamed is 1: the first file stays in place and the
  // other two staged files are deleted. After a failed sync Renamed is 0 and all are deleted.
  for (size_t i = Renamed; i < Beside.size(); ++i)
    HostDelete(Beside[i]);
  // Done after a failure too, since the renames made before it stand.
  for (const std::string &Folder : Folders)
    HostSyncDirectory(Folder);
  return Done ? HostError{} : HostFail(HostErrorKind::Io, Reason);
}

HostError WriteText(const StoreSession &S, const std::string &Folder, const std::string &Name,
                    const std::string &Text) {
  HostFolder Game, Into;
  if (HostError Error = HostOpenFolder(S.Game, Game)) return Error;
  // Folder must lie below S.Game, as RelativeTo would otherwise hand on the whole path.
  if (HostError Error = HostOpenFolderBeneath(Game, RelativeTo(S.Game, Folder), Into)) return Error;
  return HostReplaceFileAt(Into, Name, std::vector<uint8_t>(Text.begin(), Text.end()),
                           HostReplaceMode::ReplaceRegular);
}
