// store_undo.cpp - the newest run undone, or ORIGINAL put back: every file checked, then staged
#include <cerrno>

#include "backup/store_parts.h"
#include "host/file.h"
#include "host/hash.h"
#include "host/path.h"
#include "host/store.h"

namespace {
// A game file as an undo puts it back: a copy of Source with Ranges written into it, which
// must then hold State.
struct PutBackFile {
  std::string Relative, Source;
  std::vector<ByteRange> Ranges;
  FileState State;
  std::string Access; // given back once in place; "" keeps the game file's
};

HostError NothingRestored(const HostError &Why) {
  return HostFail(Why.Kind, "nothing restored: " + Why.Why);
}

// The hash of View with Ranges' bytes in their place, for a patched file.
std::string HashWithRanges(const HostFileView &View, const std::vector<ByteRange> &Ranges) {
  std::vector<HashPiece> Pieces;
  size_t At = 0;
  for (const ByteRange &Range : Ranges) {
    const size_t Offset = static_cast<size_t>(Range.Offset);
    Pieces.push_back({View.Data + At, Offset - At});
    Pieces.push_back({Range.Old.data(), Range.Old.size()});
    At = Offset + Range.Old.size();
  }
  Pieces.push_back({View.Data + At, View.Size - At});
  return HostHash128(Pieces);
}

// The backup Copy of a file whose manifest or record (Against) names State; Damaged when it is
// missing, unreadable or holds other bytes.
HostError CheckBackup(const std::string &Copy, const FileState &State, const std::string &Against) {
  HostFileView Content;
  std::string Problem;
  if (!HostViewRegularFile(Copy, GameFileLimit, Content, Problem))
    return HostFail(HostErrorKind::Damaged, "nothing restored: the backup " + Copy +
                                                " is missing or unreadable (" + Problem + ")");
  if (static_cast<int64_t>(Content.Size) != State.Size ||
      HashOf(Content, State.Hash.size()) != State.Hash)
    return HostFail(HostErrorKind::Damaged, "nothing restored: the backup " + Copy +
                                                " is damaged: it does not match " + Against);
  return {};
}

// What undoes File, checked: its backup against the record, and the game file against the
// state the run left.
HostError UndoSource(const StoreSession &S, const RunRecord &Run, const RecordedFile &File,
                     PutBackFile &Undo, bool &AlreadyBack) {
  const std::string Target = PathUnder(S.Game, File.RelativePath);
  if (HostError Error = CheckWay(S.Game, File.RelativePath, !File.Patched))
    return NothingRestored(Error);
  HostFileView Now;
  std::string Problem;
  const bool Exists = HostEntryKind(Target) == HostEntry::File;
  if (Exists && !HostViewRegularFile(Target, GameFileLimit, Now, Problem))
    return HostFail(HostErrorKind::Io,
                    "nothing restored: " + Target + " cannot be read (" + Problem + ")");
  const size_t Digits = File.Before.Hash.size();
  const std::string NowHash = Exists ? HashOf(Now, Digits) : "";
  AlreadyBack =
      Exists && static_cast<int64_t>(Now.Size) == File.Before.Size && NowHash == File.Before.Hash;
  const HostError Changed = HostFail(
      HostErrorKind::Refused, "nothing restored: " + Target +
                                  " has changed since that run, by something else than velmora; "
                                  "\"velmora --restore-original " +
                                  S.Game + "\" puts back every file as it was before velmora");
  if (!AlreadyBack && File.After.Size >= 0 &&
      (!Exists || FileState{static_cast<int64_t>(Now.Size), NowHash} != File.After))
    return Changed;
  Undo = {File.RelativePath, Target, File.Ranges, File.Before, File.Access};
  if (File.Patched) {
    // A run that did not finish left no state to check against: the old bytes in their place
    // must give the file as it was.
    if (static_cast<int64_t>(Now.Size) != File.Before.Size ||
        HashWithRanges(Now, File.Ranges) != File.Before.Hash)
      return Changed;
    return {};
  }
  Undo.Source = PathUnder(RunFolder(S, Run.Number), File.RelativePath);
  Undo.Ranges.clear();
  return CheckBackup(Undo.Source, File.Before, HostBaseName(RecordPath(S, Run)));
}

// Writes Ranges into the staged file Path.
int WriteRanges(const std::string &Path, const std::vector<ByteRange> &Ranges,
                std::string &Reason) {
  FilePtr File = HostOpenForUpdate(Path);
  int Done = File != nullptr;
  for (size_t i = 0; Done && i < Ranges.size(); ++i)
    Done = HostPositionedWrite(File.get(), Ranges[i].Offset, Ranges[i].Old.data(),
                               Ranges[i].Old.size());
  if (!HostClose(File)) Done = 0;
  if (!Done) Reason = HostErrnoReason("cannot write", errno);
  return Done;
}

// Puts Files back over the game files: each staged beside its name (owner and mode kept), its
// staged bytes hashed against its state, all synced, then all renamed into place. Refused, and
// then no game file has changed unless a rename failed: those renamed before it are in
// Restored.
HostError PutBack(const StoreSession &S, const std::vector<PutBackFile> &Files,
                  std::vector<std::string> &Restored) {
  Batch Staged;
  for (const PutBackFile &File : Files) {
    const std::string Target = PathUnder(S.Game, File.Relative);
    std::string Beside, Reason;
    HostFileView View;
    const int Copied = HostCopyBeside(File.Source, Target, Beside, Reason);
    if (Copied) Staged.Add(Beside, Target, true);
    if (!Copied || !WriteRanges(Beside, File.Ranges, Reason) ||
        !HostViewRegularFile(Beside, GameFileLimit, View, Reason) ||
        static_cast<int64_t>(View.Size) != File.State.Size ||
        HashOf(View, File.State.Hash.size()) != File.State.Hash) {
      Staged.Discard();
      return HostFail(
          Reason.empty() ? HostErrorKind::Damaged : HostErrorKind::Io,
          "not restored: " + Target + ": " +
              (Reason.empty() ? "the bytes staged for it are not the recorded ones" : Reason));
    }
  }
  size_t Renamed = 0;
  const HostError Error = Staged.Commit(Renamed);
  for (size_t i = 0; i < Renamed; ++i)
    Restored.push_back(PathUnder(S.Game, Files[i].Relative));
  if (Error) return HostFail(Error.Kind, "not restored: " + Error.Why);
  // Mode and owner once in place: a read-only file staged would not be synced on Windows.
  for (const PutBackFile &File : Files) {
    std::string Reason;
    const std::string Target = PathUnder(S.Game, File.Relative);
    if (!File.Access.empty() && !HostSetAccess(Target, File.Access, Reason))
      return HostFail(HostErrorKind::Io,
                      Target + " is restored, but not its mode and owner: " + Reason);
  }
  return {};
}
} // namespace

HostError UndoNewestRun(StoreSession &S, RunRecord &Undone, std::vector<std::string> &Restored) {
  if (S.Runs.empty())
    return HostFail(HostErrorKind::NotFound,
                    "no run of velmora is recorded in " + S.Game + ": nothing to undo");
  const RunRecord &Run = S.Runs.back();
  std::vector<PutBackFile> Files;
  std::vector<std::string> Back;
  for (const RecordedFile &File : Run.Files) {
    PutBackFile Undo;
    bool AlreadyBack = false;
    if (HostError Error = UndoSource(S, Run, File, Undo, AlreadyBack)) return Error;
    // Put back by an undo that was itself cut short.
    if (AlreadyBack) {
      Back.push_back(PathUnder(S.Game, File.RelativePath));
      continue;
    }
    Files.push_back(std::move(Undo));
  }
  Restored.insert(Restored.end(), Back.begin(), Back.end());
  if (HostError Error = PutBack(S, Files, Restored)) return Error;
  Undone = Run;
  DropRun(S, Run);
  S.Runs.pop_back();
  return {};
}

HostError RestoreOriginal(StoreSession &S, std::vector<std::string> &Restored) {
  if (!S.HasOriginal || S.Original.Entries.empty())
    return HostFail(
        HostErrorKind::NotFound,
        "no backup to put back in " + S.Game + " (it has no " +
            PathUnder(BackupFolderName, std::string(StoreOriginalName) + "/" + ManifestName) + ")");
  const std::string Folder = HostJoinPath(S.Folder, StoreOriginalName);
  std::vector<PutBackFile> Files;
  for (const ManifestEntry &Entry : S.Original.Entries) {
    if (HostError Error = CheckWay(S.Game, Entry.RelativePath, true)) return NothingRestored(Error);
    const std::string Copy = PathUnder(Folder, Entry.RelativePath);
    if (HostError Error = CheckBackup(Copy, Entry.State, ManifestName)) return Error;
    Files.push_back({Entry.RelativePath, Copy, {}, Entry.State, Entry.Access});
  }
  if (HostError Error = PutBack(S, Files, Restored)) return Error;
  while (!S.Runs.empty()) {
    DropRun(S, S.Runs.back());
    S.Runs.pop_back();
  }
  if (S.HasNote && S.Note.Unkept.empty()) {
    HostDelete(HostJoinPath(S.Folder, NoBackupNoteName));
    HostSyncDirectory(S.Folder);
    S.HasNote = false;
  }
  return {};
}
