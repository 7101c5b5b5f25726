// store_record.cpp - a run recorded before its first write and completed after its last
#include <algorithm>
#include <ctime>

#include "backup/store_parts.h"
#include "host/file.h"
#include "host/path.h"
#include "host/store.h"

namespace {
std::string TimeNow() {
  const std::time_t Now = std::time(nullptr);
  char Text[32] = "";
  if (const std::tm *Utc = std::gmtime(&Now))
    std::strftime(Text, sizeof Text, "%Y-%m-%d %H:%M:%S UTC", Utc);
  return Text;
}

HostError Io(const std::string &Reason) {
  return HostFail(HostErrorKind::Io, Reason);
}

HostError MakeParents(const std::string &Root, const std::string &Relative) {
  std::string Folder = Root;
  for (size_t Start = 0, Slash; (Slash = Relative.find('/', Start)) != std::string::npos;
       Start = Slash + 1) {
    Folder = HostJoinPath(Folder, Relative.substr(Start, Slash - Start));
    if (HostError Error = MakeFolder(Folder)) return Error;
  }
  return {};
}

const ManifestEntry *FindEntry(const Manifest &In, const std::string &Relative) {
  for (const ManifestEntry &Entry : In.Entries)
    if (HostSameName(Entry.RelativePath, Relative)) return &Entry;
  return nullptr;
}

RecordedFile *FindFile(RunRecord &Run, const std::string &Relative) {
  for (RecordedFile &File : Run.Files)
    if (HostSameName(File.RelativePath, Relative)) return &File;
  return nullptr;
}

// The planned ranges of a patched file as the record keeps them: in order, those that overlap
// or touch joined, their old bytes taken from the file. 0 when a plan's old bytes are not the
// file's, as the undo puts exactly these back.
int KeepRanges(const std::vector<ByteRange> &Planned, const HostFileView &View,
               std::vector<ByteRange> &Kept) {
  const uint8_t *Bytes = View.Data;
  std::vector<std::pair<int64_t, int64_t>> Spans;
  for (const ByteRange &Range : Planned) {
    const int64_t End = Range.Offset + static_cast<int64_t>(Range.Old.size());
    if (Range.Offset < 0 || End > static_cast<int64_t>(View.Size) ||
        !std::equal(Range.Old.begin(), Range.Old.end(), Bytes + Range.Offset))
      return 0;
    if (End > Range.Offset) Spans.emplace_back(Range.Offset, End);
  }
  std::sort(Spans.begin(), Spans.end());
  Kept.clear();
  for (const auto &[First, End] : Spans) {
    if (!Kept.empty() &&
        First <= Kept.back().Offset + static_cast<int64_t>(Kept.back().Old.size())) {
      const int64_t Have = Kept.back().Offset + static_cast<int64_t>(Kept.back().Old.size());
      if (End > Have) Kept.back().Old.insert(Kept.back().Old.end(), Bytes + Have, Bytes + End);
      continue;
    }
    Kept.push_back({First, std::vector<uint8_t>(Bytes + First, Bytes + End)});
  }
  return 1;
}

// The kept runs numbered anew from 1, oldest first, when the next number would be past what the
// store reads. Each folder goes to a number below its own and above those renamed before it,
// so a run killed halfway leaves the runs in their order.
HostError Renumber(StoreSession &S) {
  int Next = 1;
  for (RunRecord &Run : S.Runs) {
    if (Run.Number == 0) continue; // 1.1's LAST
    if (Run.Number != Next) {
      std::string Reason;
      if (!HostRename(RunFolder(S, Run.Number), RunFolder(S, Next), Reason))
        return Io(RunFolder(S, Run.Number) + " cannot be numbered anew: " + Reason);
      Run.Number = Next;
    }
    ++Next;
  }
  HostSyncDirectory(HostJoinPath(S.Folder, StoreRunsName));
  return {};
}

HostError WriteRecord(const StoreSession &S, const RunRecord &Run) {
  return WriteText(S, RunFolder(S, Run.Number), RecordName, RecordText(Run));
}
} // namespace

HostError CheckNoLink(const std::string &Game, const std::vector<PlannedFile> &Files) {
  for (const PlannedFile &File : Files)
    if (HostError Error = CheckWay(Game, RelativeTo(Game, File.Path), false))
      return HostFail(Error.Kind, "Couldn't Open " + File.Shown + "!\n" + Error.Why);
  return {};
}

HostError CheckRun(const std::string &Game, const std::vector<PlannedFile> &Files) {
  StoreSession S;
  if (HostError Error = ReadStore(Game, S))
    return CouldntBackUp(Files.empty() ? Game : Files.front().Shown, Error);
  int64_t Needed = 0;
  const int64_t SizeLimit = HostFileSizeLimit();
  for (const PlannedFile &File : Files) {
    const std::string Relative = RelativeTo(Game, File.Path);
    if (HostError Error = CheckWay(Game, Relative, false)) return CouldntBackUp(File.Shown, Error);
    HostFileView View;
    std::string Problem;
    if (!HostViewRegularFile(File.Path, GameFileLimit, View, Problem))
      return CouldntBackUp(File.Shown, Io(Problem));
    const bool Copied = !FindEntry(S.Original, Relative) || File.How == FileChange::Rewritten;
    // The real run's copy would stop at the limit, as "cannot write: File too large".
    if (Copied && SizeLimit >= 0 && static_cast<int64_t>(View.Size) > SizeLimit)
      return CouldntBackUp(File.Shown,
                           Io("cannot write: File too large (this program may write files of " +
                              std::to_string(SizeLimit >> 10) +
                              " KiB at most; raise the limit, "
                              "as with \"ulimit -f unlimited\")"));
    if (!FindEntry(S.Original, Relative)) Needed += static_cast<int64_t>(View.Size);
    if (File.How == FileChange::Rewritten) Needed += static_cast<int64_t>(View.Size);
  }
  // The store's folders must take files; a missing one is made in the folder above it.
  const std::string Runs = HostJoinPath(S.Folder, StoreRunsName);
  const std::string Original = HostJoinPath(S.Folder, StoreOriginalName);
  for (const std::string &Folder : {Runs, Original, S.Folder, Game}) {
    if (HostEntryKind(Folder) != HostEntry::Directory) continue;
    if (!HostDirectoryTakesFiles(Folder))
      return CouldntBackUp(Files.empty() ? Folder : Files.front().Shown,
                           Io(Folder + " takes no new file"));
    break;
  }
  const int64_t Free =
      HostFreeBytes(HostEntryKind(S.Folder) == HostEntry::Directory ? S.Folder : Game);
  // The record and the folders' own blocks besides the copies.
  Needed += 1 << 20;
  if (Free >= 0 && Free < Needed && !Files.empty())
    return CouldntBackUp(Files.front().Shown,
                         Io("no room for the backups: they need " + std::to_string(Needed >> 10) +
                            " KiB and the disk has " + std::to_string(Free >> 10) + " KiB free"));
  return {};
}

HostError RecordRun(StoreSession &S, const std::string &CarSet, const std::string &Options,
                    const std::vector<PlannedFile> &Files) {
  if (!S.Writing)
    return CouldntBackUp(S.Folder,
                         HostFail(HostErrorKind::Refused, "the store is not open for writing"));
  // Every file's way is checked before the store makes a folder.
  for (const PlannedFile &File : Files) {
    const std::string Relative = RelativeTo(S.Game, File.Path);
    if (!IsGameFileName(Relative))
      return CouldntBackUp(File.Shown,
                           HostFail(HostErrorKind::Refused, "it is not one of the game's files"));
    if (HostError Error = CheckWay(S.Game, Relative, false))
      return CouldntBackUp(File.Shown, Error);
  }
  const std::string OriginalFolder = HostJoinPath(S.Folder, StoreOriginalName);
  const std::string Runs = HostJoinPath(S.Folder, StoreRunsName);
  const bool Starting = S.Recording < 0;
  RunRecord Run;
  if (Starting) {
    Run.Number = 1;
    for (const RunRecord &Other : S.Runs)
      Run.Number = std::max(Run.Number, Other.Number + 1);
    if (Run.Number > RunNumberLimit) {
      if (HostError Error = Renumber(S))
        return CouldntBackUp(Files.empty() ? S.Folder : Files.front().Shown, Error);
      Run.Number =
          static_cast<int>(std::count_if(S.Runs.begin(), S.Runs.end(),
                                         [](const RunRecord &R) { return R.Number > 0; })) +
          1;
    }
    Run.CarSet = CarSet;
    Run.Time = TimeNow();
    Run.Options = Options;
  } else {
    Run = S.Runs[static_cast<size_t>(S.Recording)];
  }
  const std::string Folder = RunFolder(S, Run.Number);
  HostError Made = MakeFolder(OriginalFolder);
  if (!Made) Made = MakeFolder(Runs);
  if (!Made && Starting) Made = MakeFolder(Folder);
  if (Made) return CouldntBackUp(Files.empty() ? S.Folder : Files.front().Shown, Made);
  Manifest Original = S.Original;
  std::vector<std::string> ShownNow = S.Shown;
  Batch Staged;
  int OriginalAdded = 0;
  // The refusal, after removing what this call made.
  const auto Fail = [&](const std::string &Shown, const HostError &Why) {
    Staged.Discard();
    if (Starting) HostRemoveTree(Folder);
    return CouldntBackUp(Shown, Why);
  };
  for (const PlannedFile &File : Files) {
    const std::string Relative = RelativeTo(S.Game, File.Path);
    if (FindFile(Run, Relative)) continue;
    std::string Reason;
    HostFileView View;
    if (!HostViewRegularFile(File.Path, GameFileLimit, View, Reason))
      return Fail(File.Shown, Io(Reason));
    RecordedFile Recorded;
    Recorded.RelativePath = Relative;
    Recorded.Before = StateOf(View);
    Recorded.Unshared = File.Unshared;
    Recorded.Access = File.Access.empty() ? HostAccessOf(File.Path) : File.Access;
    std::string OriginalCopy;
    const ManifestEntry *First = FindEntry(Original, Relative);
    // A copy to write out is read into memory, and must be what was hashed.
    std::vector<uint8_t> Bytes;
    const auto ReadBytes = [&] {
      if (!Bytes.empty() || Recorded.Before.Size == 0) return 1;
      if (!HostReadRegularFile(File.Path, GameFileLimit, Bytes, Reason)) return 0;
      if (StateOf(Bytes) == Recorded.Before) return 1;
      Reason = "it changed while it was read";
      return 0;
    };
    // ORIGINAL is written once per file and never replaced.
    if (!First) {
      // Copied by the system's fastest means, then checked against the hash taken.
      std::string Beside;
      HostFileView Copy;
      if (HostError Error = MakeParents(OriginalFolder, Relative)) return Fail(File.Shown, Error);
      if (!HostCopyBeside(File.Path, PathUnder(OriginalFolder, Relative), Beside, Reason))
        return Fail(File.Shown, Io(Reason));
      if (!HostViewRegularFile(Beside, GameFileLimit, Copy, Reason) ||
          StateOf(Copy) != Recorded.Before) {
        HostDelete(Beside);
        return Fail(File.Shown, Io(Reason.empty() ? "it changed while it was copied" : Reason));
      }
      Staged.Add(Beside, PathUnder(OriginalFolder, Relative), true);
      Original.Entries.push_back({Relative, Recorded.Before, Recorded.Access});
      OriginalCopy = Beside;
      ++OriginalAdded;
    } else if (First->State == Recorded.Before) {
      OriginalCopy = PathUnder(OriginalFolder, Relative);
    }
    if (File.How == FileChange::Patched) {
      Recorded.Patched = true;
      if (!KeepRanges(File.Ranges, View, Recorded.Ranges))
        return Fail(File.Shown,
                    HostFail(HostErrorKind::Refused,
                             "the bytes planned to be written over are not the file's"));
    } else {
      const std::string Undo = PathUnder(Folder, Relative);
      std::string Beside;
      if (HostError Error = MakeParents(Folder, Relative)) return Fail(File.Shown, Error);
      // A file the run replaces by rename keeps its old self under this second name; one
      // written in place shares the ORIGINAL copy of the same content, which nothing writes.
      const std::string LinkFrom = File.How == FileChange::Replaced ? File.Path : OriginalCopy;
      std::string LinkReason;
      if (!LinkFrom.empty() && HostLinkBeside(LinkFrom, Undo, Beside, LinkReason)) {
        Staged.Add(Beside, Undo, false);
      } else {
        if (!ReadBytes() || !HostWriteBeside(Undo, Bytes, Beside, Reason))
          return Fail(File.Shown, Io(Reason));
        Staged.Add(Beside, Undo, true);
      }
    }
    Run.Files.push_back(std::move(Recorded));
    ShownNow.push_back(File.Shown);
  }
  // Each file already in the record: it is kept as it is.
  if (!Starting && ShownNow.size() == S.Shown.size()) return {};
  const std::string First = Files.empty() ? S.Folder : Files.front().Shown;
  if (HostError Error = Staged.Commit()) return Fail(First, Error);
  if (OriginalAdded)
    if (HostError Error = WriteText(S, OriginalFolder, ManifestName, ManifestText(Original)))
      return Fail(First, Error);
  S.Original = Original;
  S.HasOriginal = S.HasOriginal || OriginalAdded;
  if (HostError Error = WriteRecord(S, Run)) {
    if (Starting) HostRemoveTree(Folder);
    return CouldntBackUp(First, Error);
  }
  if (Starting) {
    S.Runs.push_back(std::move(Run));
    S.Recording = static_cast<int>(S.Runs.size()) - 1;
  } else {
    S.Runs[static_cast<size_t>(S.Recording)] = std::move(Run);
  }
  S.Shown = ShownNow;
  return {};
}

HostError CompleteRun(StoreSession &S, RunEnd &End) {
  End = RunEnd::NothingChanged;
  if (S.Recording < 0) return {};
  // Until the completed record is in place, the one on disk names every backup and undoes the
  // run as one that did not finish: nothing it names may go before.
  End = RunEnd::NotCompleted;
  const auto NotComplete = [&](HostErrorKind Kind, const std::string &Why) {
    return HostFail(Kind, "The record of this run is not complete: " + Why +
                              "; every backup it names is kept");
  };
  RunRecord Run = S.Runs[static_cast<size_t>(S.Recording)];
  std::vector<RecordedFile> Changed, Unchanged;
  for (RecordedFile &File : Run.Files) {
    HostFileView Bytes;
    std::string Problem;
    const std::string Path = PathUnder(S.Game, File.RelativePath);
    if (!HostViewRegularFile(Path, GameFileLimit, Bytes, Problem))
      return NotComplete(HostErrorKind::Io, Path + " cannot be read (" + Problem + ")");
    File.After = StateOf(Bytes);
    (File.After == File.Before ? Unchanged : Changed).push_back(File);
  }
  Run.Files = Changed;
  if (Run.Files.empty()) {
    DropRun(S, Run);
    S.Runs.erase(S.Runs.begin() + S.Recording);
    End = RunEnd::NothingChanged;
  } else {
    if (HostError Error = WriteRecord(S, Run)) return NotComplete(Error.Kind, Error.Why);
    End = RunEnd::Recorded;
    for (const RecordedFile &File : Unchanged)
      if (!File.Patched) HostDelete(PathUnder(RunFolder(S, Run.Number), File.RelativePath));
    S.Runs[static_cast<size_t>(S.Recording)] = Run;
    while (S.Runs.size() > RunsKept) {
      DropRun(S, S.Runs.front());
      S.Runs.erase(S.Runs.begin());
    }
  }
  S.Recording = -1;
  S.Shown.clear();
  return {};
}

HostError NoteNoBackupRun(StoreSession &S, const std::string &CarSet,
                          const std::vector<std::string> &Changed) {
  if (Changed.empty() || S.Lock.Handle == -1) return {};
  if (HostError Error = ReadHeldStore(S)) return Error;
  NoBackupNote Note;
  Note.CarSet = CarSet;
  Note.Time = TimeNow();
  if (S.HasNote) Note.Unkept = S.Note.Unkept;
  for (const std::string &File : Changed) {
    const bool Kept = FindEntry(S.Original, File) != nullptr;
    const bool Noted =
        std::any_of(Note.Unkept.begin(), Note.Unkept.end(),
                    [&](const std::string &Other) { return HostSameName(Other, File); });
    if (!Kept && !Noted && IsGameFileName(File)) Note.Unkept.push_back(File);
  }
  if (HostError Error = WriteText(S, S.Folder, NoBackupNoteName, NoBackupNoteText(Note)))
    return HostFail(Error.Kind,
                    "The run without backups is not noted in " + S.Folder + ": " + Error.Why);
  S.Note = Note;
  S.HasNote = true;
  return {};
}

bool NoBackupRunIsNewest(const StoreSession &S) {
  // Times are written as "YYYY-MM-DD HH:MM:SS UTC": their order is the text's.
  return S.HasNote && (S.Runs.empty() || S.Note.Time >= S.Runs.back().Time);
}
