// store.cpp - VELMORA.BAK: the lock, the strict reading, ORIGINAL, the journal of runs and undo
#include "backup/store.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "host/dir.h"
#include "host/file.h"
#include "host/hash.h"
#include "host/path.h"
#include "host/store.h"

namespace {
// Keeps the undo data of the game files on disk and puts it back. A session is filled by
// ReadStore, without the lock, or by OpenStore, which takes the lock first and clears leftovers;
// RecordRun needs the latter. RecordRun saves what the run is about to change and must come before
// the game files are written, and CompleteRun afterwards notes what the run left. UndoNewestRun
// and RestoreOriginal check every file they will put back before PutBack stages and renames them.
// The shared state is the StoreSession: the ORIGINAL manifest, the runs oldest first, and the
// index of the run being recorded.
constexpr const char *LockName = "LOCK";
constexpr const char *RunsName = "RUNS";

// The host's separator, got by joining two empty parts and kept for later calls. RelativeTo steps
// forward by its length, so it must not be empty.
const std::string &Separator() {
  static const std::string Sep = HostJoinPath("", "");
  return Sep;
}

// Path relative to the game directory, "/" between its parts, in the case found on disk.
std::string RelativeTo(const std::string &Game, const std::string &Path) {
  // Joining an empty part ends the prefix with a separator, so a sibling folder whose name merely
  // starts like Game does not match. The comparison is exact, case included; a path outside Game
  // is converted whole, from its first character.
  const std::string Prefix = HostJoinPath(Game, "");
  const size_t Start = Path.compare(0, Prefix.size(), Prefix) == 0 ? Prefix.size() : 0;
  std::string Relative;
  for (size_t At = Start; At < Path.size();) {
    // Each host separator becomes one "/", whatever its length. On Windows, with the game in
    // C:\GP2, the path C:\GP2\GAMEJAMS\LOTUS.JAM gives GAMEJAMS/LOTUS.JAM.
    if (Path.compare(At, Separator().size(), Separator()) == 0) {
      Relative += '/';
      At += Separator().size();
    } else {
      Relative += Path[At++];
    }
  }
  return Relative;
}

std::string Shown(const std::string &Game, const std::string &Relative) {
  return PathUnder(Game, Relative);
}

// Cuts the base name off the end, so the result keeps its trailing separator.
std::string ParentOf(const std::string &Path) {
  return Path.substr(0, Path.size() - HostBaseName(Path).size());
}

// UTC, so that records compare alike whatever the time zone. The text stays empty if the time
// cannot be broken down.
std::string TimeNow() {
  const std::time_t Now = std::time(nullptr);
  char Text[32] = "";
  if (const std::tm *Utc = std::gmtime(&Now))
    std::strftime(Text, sizeof Text, "%Y-%m-%d %H:%M:%S UTC", Utc);
  return Text;
}

std::string HashOf(const HostFileView &View, size_t Digits) {
  return Digits == 64 ? HostSha256(std::vector<uint8_t>(View.Data, View.Data + View.Size))
                      : HostHash128(View.Data, View.Size);
}

// Always takes the 128-bit hash. Such a state can therefore never equal one recorded with 64
// digits, even for the same bytes.
FileState StateOf(const std::vector<uint8_t> &Bytes) {
  return {static_cast<int64_t>(Bytes.size()), HostHash128(Bytes.data(), Bytes.size())};
}
FileState StateOf(const HostFileView &View) {
  return {static_cast<int64_t>(View.Size), HostHash128(View.Data, View.Size)};
}

// A folder that is already there counts as made, but a link or a file of that name does not.
int MakeFolder(const std::string &Path, std::string &Reason) {
  if (HostMakeDirectory(Path)) return 1;
  // Saved at once, since the look at the entry below may overwrite errno before the reason is
  // built.
  const int Error = errno;
  if (HostEntryKind(Path) == HostEntry::Directory) return 1;
  Reason = HostErrnoReason("cannot make the folder", Error);
  return 0;
}

// Refuses a link, or anything but a folder, at each part of Relative below Root but the last,
// and a link or anything but a regular file at the last (a missing one when MayBeMissing).
int CheckWay(const std::string &Root, const std::string &Relative, bool MayBeMissing,
             std::string &Problem) {
  std::string Path = Root;
  size_t Start = 0;
  for (;;) {
    const size_t Slash = Relative.find('/', Start);
    // At the last part Slash is npos, and the huge count that results makes substr take the rest.
    // GAMEJAMS/LOTUS.JAM takes two rounds: GAMEJAMS must be a folder, then LOTUS.JAM a regular
    // file.
    Path = HostJoinPath(Path, Relative.substr(Start, Slash - Start));
    const HostEntry Kind = HostEntryKind(Path);
    const bool Last = Slash == std::string::npos;
    // Tested first, so that a link is refused whatever MayBeMissing says.
    if (Kind == HostEntry::Link) {
      Problem = Path + " is a link: velmora writes nothing through it";
      return 0;
    }
    // Applies to a missing folder on the way too: nothing can exist below it, so the rest needs no
    // look.
    if (Kind == HostEntry::Missing && MayBeMissing) return 1;
    if (Kind != (Last ? HostEntry::File : HostEntry::Directory)) {
      Problem = Path + (Kind == HostEntry::Missing ? " is missing"
                        : Last                     ? " is not a regular file"
                                                   : " is not a folder");
      return 0;
    }
    if (Last) return 1;
    Start = Slash + 1;
  }
}

std::string Damaged(const std::string &File, const std::string &Problem) {
  return File + " is damaged, " + Problem + ": nothing is written until it is mended or removed";
}

// Reads a text file of the store whole; -1 when it is missing, 0 with Message when it cannot
// be read.
int ReadText(const std::string &Path, std::string &Text, std::string &Message) {
  // Missing is told apart from unreadable, because callers take the first as "no such backup" and
  // stop at the second. An entry that exists but is no regular file goes on to the read.
  const HostEntry Kind = HostEntryKind(Path);
  if (Kind == HostEntry::Missing) return -1;
  std::vector<uint8_t> Bytes;
  std::string Reason;
  if (!HostReadRegularFile(Path, GameFileLimit, Bytes, Reason)) {
    Message = Path + " cannot be read (" + Reason + "): nothing is written";
    return 0;
  }
  Text.assign(Bytes.begin(), Bytes.end());
  return 1;
}

int ParseNumber(const std::string &Name, int &Number) {
  int64_t Value = 0;
  // Nine digits at most, so 999999999 still fits an int. A leading zero is refused, which keeps
  // one spelling for each number ("07" is no second run 7) and leaves 0 to stand for the LAST of
  // 1.1.
  if (Name.empty() || Name.size() > 9 || Name[0] == '0' ||
      !std::all_of(Name.begin(), Name.end(), [](char C) { return C >= '0' && C <= '9'; }))
    return 0;
  for (const char C : Name)
    Value = Value * 10 + (C - '0');
  Number = static_cast<int>(Value);
  return 1;
}

// Walks the store below Folder: a link or a device anywhere refuses; with Clean, velmora's
// temporary files are removed on the way.
int WalkStore(const std::string &Folder, bool Clean, std::string &Message) {
  std::vector<std::string> Names;
  if (!HostListDirectory(Folder, &Names)) {
    Message = HostErrnoReason((Folder + " cannot be read").c_str(), errno);
    return 0;
  }
  for (const std::string &Name : Names) {
    const std::string Path = HostJoinPath(Folder, Name);
    const HostEntry Kind = HostEntryKind(Path);
    // Comes before the test for links, so a leftover temporary that is itself a link is deleted
    // instead of refusing the store. A folder with such a name is kept and walked like the others.
    if (Clean && HostIsBesideName(Name) && Kind != HostEntry::Directory) {
      HostDelete(Path);
      continue;
    }
    if (Kind == HostEntry::Link || Kind == HostEntry::Other) {
      Message = Path + (Kind == HostEntry::Link ? " is a link" : " is not a file or a folder") +
                ": velmora follows nothing out of the store, and writes nothing";
      return 0;
    }
    // Recursion stops at the first refusal, and Message then names the entry deepest down that
    // caused it.
    if (Kind == HostEntry::Directory && !WalkStore(Path, Clean, Message)) return 0;
  }
  return 1;
}

// The leftovers of a killed run beside the game files.
void RemoveLeftoversIn(const std::string &Folder) {
  // A folder that cannot be listed is passed over without a word, as cleaning up is no condition
  // for the run.
  std::vector<std::string> Names;
  if (!HostListDirectory(Folder, &Names)) return;
  for (const std::string &Name : Names)
    if (HostIsBesideName(Name) && HostEntryKind(HostJoinPath(Folder, Name)) != HostEntry::Directory)
      HostDelete(HostJoinPath(Folder, Name));
}

// Number 0 stands for the LAST folder of 1.1; the others live under RUNS.
std::string RunFolder(const StoreSession &S, int Number) {
  if (Number == 0) return HostJoinPath(S.Folder, "LAST");
  return HostJoinPath(HostJoinPath(S.Folder, RunsName), std::to_string(Number));
}

// The file whose presence makes a run count as recorded. In a LAST this is its manifest, and
// DropRun relies on that to drop both kinds alike.
std::string RecordPath(const StoreSession &S, const RunRecord &Run) {
  return HostJoinPath(RunFolder(S, Run.Number), Run.FromVersion11 ? ManifestName : RecordName);
}

// A LAST of 1.1 as a record: whole copies, nothing known of the state its run left.
RunRecord FromLast(const Manifest &Last) {
  // Number stays 0, which RunFolder turns into LAST, and each After keeps its size of -1.
  // UndoSource therefore skips the check against the state after the run.
  RunRecord Run;
  Run.FromVersion11 = true;
  Run.CarSet = Last.CarSet;
  Run.Time = Last.Time;
  for (const ManifestEntry &Entry : Last.Entries) {
    RecordedFile File;
    File.RelativePath = Entry.RelativePath;
    File.Before = Entry.State;
    Run.Files.push_back(File);
  }
  return Run;
}

// Fills the session from disk, starting from an empty one. A missing store is a success with no
// ORIGINAL and no runs. Clean deletes leftovers and is passed only by OpenStore once it holds the
// lock. On 0 the session may be partly filled and is not to be used.
int ReadAll(StoreSession &S, bool Clean, std::string &Message) {
  S.Original = Manifest{};
  S.HasOriginal = false;
  S.Runs.clear();
  const HostEntry Kind = HostEntryKind(S.Folder);
  if (Kind == HostEntry::Missing) return 1;
  if (Kind != HostEntry::Directory) {
    Message = S.Folder + (Kind == HostEntry::Link
                              ? " is a link: velmora follows nothing out of the game directory"
                              : " is not a folder: velmora keeps its backups there");
    return 0;
  }
  // Must come before the first read: it proves that no entry below the store is a link, so the
  // paths built afterwards stay inside it.
  if (!WalkStore(S.Folder, Clean, Message)) return 0;
  std::string Text, Problem;
  const std::string OriginalManifest =
      HostJoinPath(HostJoinPath(S.Folder, "ORIGINAL"), ManifestName);
  int Read = ReadText(OriginalManifest, Text, Message);
  if (Read == 0) return 0;
  if (Read == 1) {
    if (!ParseManifest(Text, S.Original, Problem)) {
      Message = Damaged(OriginalManifest, Problem);
      return 0;
    }
    S.HasOriginal = true;
  }
  // 1.1's own temporary folders, left by a run of it that was killed.
  if (Clean)
    for (const char *Name : {"LAST.NEW", "LAST.OLD"})
      HostRemoveTree(HostJoinPath(S.Folder, Name));
  const std::string LastManifest = HostJoinPath(HostJoinPath(S.Folder, "LAST"), ManifestName);
  Read = ReadText(LastManifest, Text, Message);
  if (Read == 0) return 0;
  if (Read == 1) {
    Manifest Last;
    if (!ParseManifest(Text, Last, Problem)) {
      Message = Damaged(LastManifest, Problem);
      return 0;
    }
    // LAST goes in before the numbered runs, so it is the oldest: the last to be undone and the
    // first to be dropped when there are too many.
    S.Runs.push_back(FromLast(Last));
  }
  const std::string Runs = HostJoinPath(S.Folder, RunsName);
  std::vector<std::string> Names;
  if (HostEntryKind(Runs) == HostEntry::Directory && !HostListDirectory(Runs, &Names)) {
    Message = HostErrnoReason((Runs + " cannot be read").c_str(), errno);
    return 0;
  }
  std::vector<RunRecord> Numbered;
  for (const std::string &Name : Names) {
    const std::string Folder = HostJoinPath(Runs, Name);
    RunRecord Run;
    // Any stray entry in RUNS counts as damage instead of being skipped, since a run hidden under
    // a wrong name would break the order of undo.
    if (!ParseNumber(Name, Run.Number) || HostEntryKind(Folder) != HostEntry::Directory) {
      Message = Damaged(Runs, "it holds " + EscapeText(Name) + ", which is not a run's folder");
      return 0;
    }
    const std::string Record = HostJoinPath(Folder, RecordName);
    Read = ReadText(Record, Text, Message);
    if (Read == 0) return 0;
    if (Read < 0) {
      // A run killed before its record was in place had not written a game file yet.
      if (!Clean) continue;
      // Reached only with the lock held. A reader without the lock skips the folder instead, as it
      // may belong to a run that another velmora is just recording.
      HostRemoveTree(Folder);
      continue;
    }
    // The folder's name decides the number. It is put back after the parse, which is handed the
    // whole of Run to fill.
    const int Number = Run.Number;
    if (!ParseRecord(Text, Run, Problem)) {
      Message = Damaged(Record, Problem);
      return 0;
    }
    Run.Number = Number;
    Numbered.push_back(std::move(Run));
  }
  // Sorted by value, as a directory listing promises no order and by text "10" would come before
  // "9". UndoNewestRun takes the last element as the newest.
  std::sort(Numbered.begin(), Numbered.end(),
            [](const RunRecord &A, const RunRecord &B) { return A.Number < B.Number; });
  for (RunRecord &Run : Numbered)
    S.Runs.push_back(std::move(Run));
  // RecordRun writes the manifest of ORIGINAL before the record of a run, so a record without that
  // manifest cannot come from a run that was merely cut short.
  if (!S.HasOriginal && !S.Runs.empty()) {
    Message = Damaged(OriginalManifest, "it is missing while runs are recorded");
    return 0;
  }
  return 1;
}

// A batch of new files beside their names, synced together, then renamed into place.
struct Batch {
  // Beside and Final run in parallel: Beside[i] is renamed to Final[i]. Folders holds each target
  // folder once, and ToSync holds only the staged files with new content.
  std::vector<std::string> Beside, Final, Folders, ToSync;
  void Add(const std::string &Staged, const std::string &Target, bool Sync) {
    Beside.push_back(Staged);
    Final.push_back(Target);
    if (Sync) ToSync.push_back(Staged);
    const std::string Parent = ParentOf(Target);
    if (std::find(Folders.begin(), Folders.end(), Parent) == Folders.end())
      Folders.push_back(Parent);
  }
  // For a batch that was not committed: it deletes the staged files and leaves the targets alone.
  void Discard() const {
    for (const std::string &Path : Beside)
      HostDelete(Path);
  }
  // 0 with Reason, and then what was not renamed yet is removed.
  int Commit(std::string &Reason) const {
    // Content reaches the disk before any rename, so that a name cannot point to a file whose
    // bytes were lost with the power. If the sync fails, the loop does not start and all staged
    // files are deleted.
    int Done = HostSyncFiles(ToSync, Reason);
    size_t Renamed = 0;
    while (Done && Renamed < Beside.size()) {
      Done = HostRename(Beside[Renamed], Final[Renamed], Reason);
      if (Done) ++Renamed;
    }
    // With three files and a failure at the second rename, Renamed is 1: the first stays under its
    // final name, the second and third staged files are deleted.
    for (size_t i = Renamed; i < Beside.size(); ++i)
      HostDelete(Beside[i]);
    // Done on failure too, for the renames that did take place. Its outcome does not change the
    // result.
    for (const std::string &Folder : Folders)
      HostSyncDirectory(Folder);
    return Done;
  }
};

// Makes the folder for each part that ends in "/", from the top down, and not the last part, which
// is the file. Root must exist; GP2.EXE needs no folder at all.
int MakeParents(const std::string &Root, const std::string &Relative, std::string &Reason) {
  std::string Folder = Root;
  for (size_t Start = 0, Slash; (Slash = Relative.find('/', Start)) != std::string::npos;
       Start = Slash + 1) {
    Folder = HostJoinPath(Folder, Relative.substr(Start, Slash - Start));
    if (!MakeFolder(Folder, Reason)) return 0;
  }
  return 1;
}

// The pointer goes into In.Entries, so it holds only until an entry is added or removed. Null when
// the file has no entry.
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
    // The bounds are tested before the bytes are compared, so std::equal never reads outside the
    // view.
    const int64_t End = Range.Offset + static_cast<int64_t>(Range.Old.size());
    if (Range.Offset < 0 || End > static_cast<int64_t>(View.Size) ||
        !std::equal(Range.Old.begin(), Range.Old.end(), Bytes + Range.Offset))
      return 0;
    // An empty range changes nothing and is left out.
    if (End > Range.Offset) Spans.emplace_back(Range.Offset, End);
  }
  std::sort(Spans.begin(), Spans.end());
  Kept.clear();
  for (const auto &[First, End] : Spans) {
    // Spans (10,14), (12,20) and (20,22) become one range from 10 to 22: 12 lies before the end
    // 14, so bytes 14 to 20 are added, and 20 touches the end 20, so 20 to 22 follow.
    // HashWithRanges needs the ranges in order and apart, which this ensures.
    if (!Kept.empty() &&
        First <= Kept.back().Offset + static_cast<int64_t>(Kept.back().Old.size())) {
      const int64_t Have = Kept.back().Offset + static_cast<int64_t>(Kept.back().Old.size());
      // A span that ends inside the kept one adds nothing. Only the part beyond Have is appended,
      // or the shared bytes would be stored twice.
      if (End > Have) Kept.back().Old.insert(Kept.back().Old.end(), Bytes + Have, Bytes + End);
      continue;
    }
    Kept.push_back({First, std::vector<uint8_t>(Bytes + First, Bytes + End)});
  }
  return 1;
}

std::string CouldntBackUp(const std::string &Shown, const std::string &Reason) {
  return "Couldn't Back Up " + Shown + "!\n" + Reason;
}

// Removes a run's record first, then its folder: a record is never left without its undo.
void DropRun(const StoreSession &S, const RunRecord &Run) {
  // Once the record is gone, the rest is only a folder without a record, which the next OpenStore
  // removes. The sync makes the deletion durable before the undo copies go.
  HostDelete(RecordPath(S, Run));
  HostSyncDirectory(RunFolder(S, Run.Number));
  HostRemoveTree(RunFolder(S, Run.Number));
}

// Text as Path's new content: beside it, synced, renamed over it. Not through HostReplaceFile,
// which on Windows ends the process as it returns when an interrupt came before: a run that was
// interrupted still completes its record and says so itself.
int WriteText(const std::string &Path, const std::string &Text, std::string &Reason) {
  Batch One;
  std::string Beside;
  if (!HostWriteBeside(Path, std::vector<uint8_t>(Text.begin(), Text.end()), Beside, Reason))
    return 0;
  One.Add(Beside, Path, true);
  return One.Commit(Reason);
}

// Writes the whole record anew. RecordRun calls it with the states after the run still unknown,
// CompleteRun once they are known.
int WriteRecord(const StoreSession &S, const RunRecord &Run, std::string &Reason) {
  return WriteText(HostJoinPath(RunFolder(S, Run.Number), RecordName), RecordText(Run), Reason);
}

// A game file as an undo puts it back: a copy of Source with Ranges written into it, which
// must then hold State.
struct PutBackFile {
  // Source is the game file itself for a patched file, and then Ranges holds its old bytes. For a
  // whole copy it is the backup, and Ranges is empty.
  std::string Relative, Source;
  std::vector<ByteRange> Ranges;
  FileState State;
};

// The hash of View with Ranges' bytes in their place, for a patched file.
std::string HashWithRanges(const HostFileView &View, const std::vector<ByteRange> &Ranges) {
  // Hashes the result of an undo without writing it. For 100 bytes with a range of 4 at offset 10,
  // the pieces are bytes 0 to 10 of the view, the 4 old bytes, and bytes 14 to 100 of the view.
  std::vector<HashPiece> Pieces;
  size_t At = 0;
  // The ranges must be in order, apart and inside the view: the lengths are unsigned differences,
  // and an offset below At would wrap to a huge one. The pieces only point into View and Ranges,
  // so both must live until the hash is taken.
  for (const ByteRange &Range : Ranges) {
    const size_t Offset = static_cast<size_t>(Range.Offset);
    Pieces.push_back({View.Data + At, Offset - At});
    Pieces.push_back({Range.Old.data(), Range.Old.size()});
    At = Offset + Range.Old.size();
  }
  Pieces.push_back({View.Data + At, View.Size - At});
  return HostHash128(Pieces);
}

// What undoes File, checked: its backup against the record, and the game file against the
// state the run left. 0 with Message.
int UndoSource(const StoreSession &S, const RunRecord &Run, const RecordedFile &File,
               PutBackFile &Undo, bool &AlreadyBack, std::string &Message) {
  const std::string Target = PathUnder(S.Game, File.RelativePath);
  std::string Problem;
  // A whole copy can bring back a game file that is gone, so it may be missing. A patched one must
  // be there, since its undo starts from its present bytes.
  if (!CheckWay(S.Game, File.RelativePath, !File.Patched, Problem)) {
    Message = "nothing restored: " + Problem;
    return 0;
  }
  HostFileView Now;
  const bool Exists = HostEntryKind(Target) == HostEntry::File;
  if (Exists && !HostViewRegularFile(Target, GameFileLimit, Now, Problem)) {
    Message = "nothing restored: " + Target + " cannot be read (" + Problem + ")";
    return 0;
  }
  // The present file is hashed in the same kind as the recorded one, so a LAST with 64 digits can
  // be compared too.
  const size_t Digits = File.Before.Hash.size();
  const std::string NowHash = Exists ? HashOf(Now, Digits) : "";
  // A file that already holds its old content passes the next check, though it differs from what
  // the run left. That lets an undo that was cut short be run again.
  AlreadyBack =
      Exists && static_cast<int64_t>(Now.Size) == File.Before.Size && NowHash == File.Before.Hash;
  const std::string Changed =
      "nothing restored: " + Target +
      " has changed since that run, by something else than velmora; \"velmora "
      "--restore-original " +
      S.Game + "\" puts back every file as it was before velmora";
  // An After size below 0 means that the run did not finish or came from 1.1. The present content
  // then cannot be checked here, and only the tests below apply.
  if (!AlreadyBack && File.After.Size >= 0 &&
      (!Exists || FileState{static_cast<int64_t>(Now.Size), NowHash} != File.After)) {
    Message = Changed;
    return 0;
  }
  // Set up as for a patched file: the copy is made from the game file and the old bytes go into
  // it. The whole-copy case below changes Source and clears Ranges.
  Undo = {File.RelativePath, Target, File.Ranges, File.Before};
  if (File.Patched) {
    // A run that did not finish left no state to check against: the old bytes in their place
    // must give the file as it was.
    if (static_cast<int64_t>(Now.Size) != File.Before.Size ||
        HashWithRanges(Now, File.Ranges) != File.Before.Hash) {
      Message = Changed;
      return 0;
    }
    return 1;
  }
  // The backup is checked here, before any file of the run is staged, so one damaged copy stops
  // the whole undo while the game is untouched.
  Undo.Source = PathUnder(RunFolder(S, Run.Number), File.RelativePath);
  Undo.Ranges.clear();
  HostFileView Copy;
  if (!HostViewRegularFile(Undo.Source, GameFileLimit, Copy, Problem)) {
    Message = "nothing restored: the backup " + Undo.Source + " is missing or unreadable (" +
              Problem + ")";
    return 0;
  }
  if (static_cast<int64_t>(Copy.Size) != File.Before.Size ||
      HashOf(Copy, Digits) != File.Before.Hash) {
    Message = "nothing restored: the backup " + Undo.Source + " is damaged: it does not match " +
              HostBaseName(RecordPath(S, Run));
    return 0;
  }
  return 1;
}

// Writes Ranges into the staged file Path.
int WriteRanges(const std::string &Path, const std::vector<ByteRange> &Ranges,
                std::string &Reason) {
  FilePtr File = HostOpenForUpdate(Path);
  int Done = File != nullptr;
  for (size_t i = 0; Done && i < Ranges.size(); ++i)
    Done = HostPositionedWrite(File.get(), Ranges[i].Offset, Ranges[i].Old.data(),
                               Ranges[i].Old.size());
  // A failing close counts as a failed write, as some errors show up only there.
  if (!HostClose(File)) Done = 0;
  if (!Done) Reason = HostErrnoReason("cannot write", errno);
  return Done;
}

// Puts Files back over the game files: each staged beside its name (owner and mode kept), its
// staged bytes hashed against its state, all synced, then all renamed into place. 0 with
// Message, and then no game file has changed.
int PutBack(const StoreSession &S, const std::vector<PutBackFile> &Files,
            std::vector<std::string> &Restored, std::string &Message) {
  // Every file is staged and checked before the single Commit, so a bad copy of the last file is
  // found before the first is renamed.
  Batch Staged;
  for (const PutBackFile &File : Files) {
    const std::string Target = PathUnder(S.Game, File.Relative);
    std::string Beside, Reason;
    HostFileView View;
    // For a patched file Source is the same as Target: the old bytes go into the copy beside it,
    // and the game file is replaced only by the rename.
    const int Copied = HostCopyBeside(File.Source, Target, Beside, Reason);
    // Added before the checks, so that Discard also removes the copy that fails them.
    if (Copied) Staged.Add(Beside, Target, true);
    // The order matters: the ranges are written first, and the view then hashes the finished file.
    // A wrong size or hash sets no Reason, which is how the message below tells it from a failed
    // call.
    if (!Copied || !WriteRanges(Beside, File.Ranges, Reason) ||
        !HostViewRegularFile(Beside, GameFileLimit, View, Reason) ||
        static_cast<int64_t>(View.Size) != File.State.Size ||
        HashOf(View, File.State.Hash.size()) != File.State.Hash) {
      Staged.Discard();
      Message = "not restored: " + Target + ": " +
                (Reason.empty() ? "the bytes staged for it are not the recorded ones" : Reason);
      return 0;
    }
  }
  std::string Reason;
  if (!Staged.Commit(Reason)) {
    Message = "not restored: " + Reason;
    return 0;
  }
  for (const PutBackFile &File : Files)
    Restored.push_back(Shown(S.Game, File.Relative));
  return 1;
}
} // namespace

// The way back from RelativeTo: each "/" becomes a join by the host, below Root. It only builds
// the text and does not look whether the file exists.
std::string PathUnder(const std::string &Root, const std::string &RelativePath) {
  std::string Path = Root;
  size_t Start = 0;
  for (size_t Slash; (Slash = RelativePath.find('/', Start)) != std::string::npos;
       Start = Slash + 1)
    Path = HostJoinPath(Path, RelativePath.substr(Start, Slash - Start));
  return HostJoinPath(Path, RelativePath.substr(Start));
}

int ReadStore(const std::string &Game, StoreSession &Session, std::string &Message) {
  Session.Game = Game;
  Session.Folder = HostLocate(Game, BackupFolderName);
  // Marks the session as one for reading, which RecordRun refuses. Nothing is locked or removed,
  // so this can be used while another velmora works.
  Session.Writing = false;
  return ReadAll(Session, false, Message);
}

// Opens the store for writing. Make says whether a missing store is created; without it a missing
// store gives an empty session, with neither lock nor Writing, and counts as success.
int OpenStore(const std::string &Game, bool Make, StoreSession &Session, std::string &Message) {
  Session.Game = Game;
  Session.Folder = HostLocate(Game, BackupFolderName);
  const HostEntry Kind = HostEntryKind(Session.Folder);
  std::string Reason;
  if (Kind == HostEntry::Missing && !Make) return ReadStore(Game, Session, Message);
  if (Kind == HostEntry::Missing && !MakeFolder(Session.Folder, Reason)) {
    Message = CouldntBackUp(Session.Folder, Reason);
    return 0;
  }
  // A link or a file in the store's place: ReadAll refuses it with the fitting message. This has
  // to come before the lock, whose file would otherwise be made through the link.
  if (Kind != HostEntry::Missing && Kind != HostEntry::Directory)
    return ReadAll(Session, false, Message);
  const std::string LockPath = HostJoinPath(Session.Folder, LockName);
  switch (HostTakeLock(LockPath, Session.LockWaitMilliseconds, Session.Lock, Reason)) {
  case HostLockResult::Taken:
    break;
  case HostLockResult::Busy:
    Message = "another velmora is working on " + Game;
    return 0;
  case HostLockResult::Failed:
    Message = CouldntBackUp(LockPath, Reason);
    return 0;
  }
  Session.Writing = true;
  // Read only after the lock is taken, so no other velmora can change the store between the
  // reading and the writing, and the cleaning cannot hit a run still at work.
  if (!ReadAll(Session, true, Message)) return 0;
  // Only once the store has been read without complaint, so that a damaged one leaves the game
  // directory as it was.
  RemoveLeftoversIn(Game);
  RemoveLeftoversIn(HostLocate(Game, "GAMEJAMS"));
  return 1;
}

// Asks beforehand whether RecordRun could succeed for these files: the store can be read, each way
// is free of links, each file can be read, the folders take files and the disk has room. It uses a
// session of its own without the lock and makes no backup, so RecordRun checks the files again.
int CheckRun(const std::string &Game, const std::vector<PlannedFile> &Files, std::string &Message) {
  StoreSession S;
  if (!ReadStore(Game, S, Message)) {
    Message = CouldntBackUp(Files.empty() ? Game : Files.front().Shown, Message);
    return 0;
  }
  int64_t Needed = 0;
  for (const PlannedFile &File : Files) {
    const std::string Relative = RelativeTo(Game, File.Path);
    std::string Problem;
    if (!CheckWay(Game, Relative, false, Problem)) {
      Message = CouldntBackUp(File.Shown, Problem);
      return 0;
    }
    HostFileView View;
    if (!HostViewRegularFile(File.Path, GameFileLimit, View, Problem)) {
      Message = CouldntBackUp(File.Shown, Problem);
      return 0;
    }
    // A file of 3 MiB that ORIGINAL lacks needs 3 MiB, and 3 more if it is rewritten in place.
    // Patched files keep their old bytes in the record, and replaced ones are first tried as a
    // hard link, so neither adds a whole copy here.
    if (!FindEntry(S.Original, Relative)) Needed += static_cast<int64_t>(View.Size);
    if (File.How == FileChange::Rewritten) Needed += static_cast<int64_t>(View.Size);
  }
  // The store's folders must take files; a missing one is made in the folder above it.
  const std::string Runs = HostJoinPath(S.Folder, RunsName);
  const std::string Original = HostJoinPath(S.Folder, "ORIGINAL");
  // From the deepest folder outwards: the first one that exists is tested and ends the loop. On a
  // first run that is the game directory itself.
  for (const std::string &Folder : {Runs, Original, S.Folder, Game}) {
    if (HostEntryKind(Folder) != HostEntry::Directory) continue;
    if (!HostDirectoryTakesFiles(Folder)) {
      Message = CouldntBackUp(Files.empty() ? Folder : Files.front().Shown,
                              Folder + " takes no new file");
      return 0;
    }
    break;
  }
  const int64_t Free =
      HostFreeBytes(HostEntryKind(S.Folder) == HostEntry::Directory ? S.Folder : Game);
  // The record and the folders' own blocks besides the copies.
  Needed += 1 << 20;
  // A negative Free means that the host could not tell, and does not stop the run.
  if (Free >= 0 && Free < Needed && !Files.empty()) {
    Message =
        CouldntBackUp(Files.front().Shown,
                      "no room for the backups: they need " + std::to_string(Needed >> 10) +
                          " KiB and the disk has " + std::to_string(Free >> 10) + " KiB free");
    return 0;
  }
  return 1;
}

int RecordRun(StoreSession &S, const std::string &CarSet, const std::string &Options,
              const std::vector<PlannedFile> &Files, std::string &Message) {
  // Writing is set by OpenStore once it has the lock, so a session from ReadStore ends here.
  if (!S.Writing) {
    Message = CouldntBackUp(S.Folder, "the store is not open for writing");
    return 0;
  }
  std::string Reason;
  // Every file's way is checked before the store makes a folder.
  for (const PlannedFile &File : Files) {
    const std::string Relative = RelativeTo(S.Game, File.Path);
    // A Reason set here also skips CheckWay, so the message keeps the first cause.
    if (!IsGameFileName(Relative)) Reason = "it is not one of the game's files";
    if (!Reason.empty() || !CheckWay(S.Game, Relative, false, Reason)) {
      Message = CouldntBackUp(File.Shown, Reason);
      return 0;
    }
  }
  const std::string OriginalFolder = HostJoinPath(S.Folder, "ORIGINAL");
  const std::string Runs = HostJoinPath(S.Folder, RunsName);
  // The first call of a run makes its record. Later calls, while Recording points to it, add their
  // files to the same one, so a run has one number and one undo.
  const bool Starting = S.Recording < 0;
  RunRecord Run;
  if (Starting) {
    // One above the highest number in use: runs 3, 4 and 7 give 8, and a lone LAST, number 0,
    // gives 1. Gaps are not filled, or the order of numbers would no longer be the order of the
    // runs.
    Run.Number = 1;
    for (const RunRecord &Other : S.Runs)
      Run.Number = std::max(Run.Number, Other.Number + 1);
    Run.CarSet = CarSet;
    Run.Time = TimeNow();
    Run.Options = Options;
  } else {
    // A copy, as is Original below: the session changes only when the files on disk have, so a
    // failure leaves it in step with them.
    Run = S.Runs[static_cast<size_t>(S.Recording)];
  }
  const std::string Folder = RunFolder(S, Run.Number);
  if (!MakeFolder(OriginalFolder, Reason) || !MakeFolder(Runs, Reason) ||
      (Starting && !MakeFolder(Folder, Reason))) {
    Message = CouldntBackUp(Files.empty() ? S.Folder : Files.front().Shown, Reason);
    return 0;
  }
  Manifest Original = S.Original;
  std::vector<std::string> ShownNow = S.Shown;
  Batch Staged;
  int OriginalAdded = 0;
  // 0 after removing what this call made.
  const auto Fail = [&](const std::string &Shown, const std::string &Why) {
    // The run's folder goes only if this call made it. On a later call it holds the undo copies of
    // files the run may already have changed.
    Staged.Discard();
    if (Starting) HostRemoveTree(Folder);
    Message = CouldntBackUp(Shown, Why);
    return 0;
  };
  for (const PlannedFile &File : Files) {
    const std::string Relative = RelativeTo(S.Game, File.Path);
    // A file recorded earlier in the run keeps its first entry: by now it may hold the run's own
    // bytes, which must not pass for the old content. A file named twice in Files is skipped the
    // second time likewise.
    if (FindFile(Run, Relative)) continue;
    std::string Problem;
    HostFileView View;
    if (!HostViewRegularFile(File.Path, GameFileLimit, View, Problem))
      return Fail(File.Shown, Problem);
    RecordedFile Recorded;
    Recorded.RelativePath = Relative;
    Recorded.Before = StateOf(View);
    std::string OriginalCopy;
    // Points into Original.Entries and is stale after the push_back below. That happens only in
    // the branch where First is null, so it is not used afterwards.
    const ManifestEntry *First = FindEntry(Original, Relative);
    // A copy to write out is read into memory, and must be what was hashed.
    std::vector<uint8_t> Bytes;
    const auto ReadBytes = [&] {
      // Reads at most once, and only if a copy has to be written out. An empty file needs no
      // reading, and its empty Bytes are already right.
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
      if (!MakeParents(OriginalFolder, Relative, Reason) ||
          !HostCopyBeside(File.Path, PathUnder(OriginalFolder, Relative), Beside, Reason))
        return Fail(File.Shown, Reason);
      // The copy is hashed again because the game file may have changed between the hash and the
      // copy. It is not in the batch yet, so it is deleted here by hand.
      if (!HostViewRegularFile(Beside, GameFileLimit, Copy, Reason) ||
          StateOf(Copy) != Recorded.Before) {
        HostDelete(Beside);
        return Fail(File.Shown, Reason.empty() ? "it changed while it was copied" : Reason);
      }
      Staged.Add(Beside, PathUnder(OriginalFolder, Relative), true);
      Original.Entries.push_back({Relative, Recorded.Before});
      // The copy has only its staged name until Commit. A hard link made from that name still
      // leads to the same content after the rename.
      OriginalCopy = Beside;
      ++OriginalAdded;
    } else if (First->State == Recorded.Before) {
      OriginalCopy = PathUnder(OriginalFolder, Relative);
    }
    if (File.How == FileChange::Patched) {
      Recorded.Patched = true;
      // The old bytes go into the record itself, so a patched file has no copy in the run's
      // folder.
      if (!KeepRanges(File.Ranges, View, Recorded.Ranges))
        return Fail(File.Shown, "the bytes planned to be written over are not the file's");
    } else {
      const std::string Undo = PathUnder(Folder, Relative);
      std::string Beside;
      if (!MakeParents(Folder, Relative, Reason)) return Fail(File.Shown, Reason);
      // A file the run replaces by rename keeps its old self under this second name; one
      // written in place shares the ORIGINAL copy of the same content, which nothing writes.
      const std::string LinkFrom = File.How == FileChange::Replaced ? File.Path : OriginalCopy;
      std::string LinkReason;
      // When there is nothing to link from, or the link fails, as on a file system without hard
      // links, the content is written out instead.
      if (!LinkFrom.empty() && HostLinkBeside(LinkFrom, Undo, Beside, LinkReason)) {
        // Not synced by itself: a link brings no new content, and a staged ORIGINAL copy it may
        // lead to is in the sync list already.
        Staged.Add(Beside, Undo, false);
      } else {
        if (!ReadBytes() || !HostWriteBeside(Undo, Bytes, Beside, Reason))
          return Fail(File.Shown, Reason);
        Staged.Add(Beside, Undo, true);
      }
    }
    // After keeps its size of -1, so the record on disk reads as that of an unfinished run until
    // CompleteRun fills it in.
    Run.Files.push_back(std::move(Recorded));
    ShownNow.push_back(File.Shown);
  }
  // Each file already in the record: it is kept as it is.
  if (!Starting && ShownNow.size() == S.Shown.size()) return 1;
  const std::string First = Files.empty() ? S.Folder : Files.front().Shown;
  // The order is copies, manifest, record. The record comes last, so whatever it names is already
  // in place. If the run is killed before that, the folder without a record is removed later, and
  // an ORIGINAL copy without a manifest line is simply taken again.
  if (!Staged.Commit(Reason)) return Fail(First, Reason);
  const std::string ManifestPath = HostJoinPath(OriginalFolder, ManifestName);
  if (OriginalAdded && !WriteText(ManifestPath, ManifestText(Original), Reason))
    return Fail(First, Reason);
  // Set before the record is written: the new manifest is on disk by now, so the session must
  // follow it even if the record fails.
  S.Original = Original;
  S.HasOriginal = S.HasOriginal || OriginalAdded;
  if (!WriteRecord(S, Run, Reason)) {
    // The batch is committed, so there is nothing left to discard. The new copies in ORIGINAL
    // stay, as its manifest lists them.
    if (Starting) HostRemoveTree(Folder);
    Message = CouldntBackUp(First, Reason);
    return 0;
  }
  if (Starting) {
    S.Runs.push_back(std::move(Run));
    S.Recording = static_cast<int>(S.Runs.size()) - 1;
  } else {
    S.Runs[static_cast<size_t>(S.Recording)] = std::move(Run);
  }
  S.Shown = ShownNow;
  return 1;
}

// Call it once the game files are written, also after an interrupted run. It hashes each recorded
// file, keeps those that changed and writes the final record. With no run being recorded it
// succeeds and does nothing. On failure Recording stays set, and the record on disk can still be
// undone as one of an unfinished run.
int CompleteRun(StoreSession &S, RunEnd &End, std::string &Message) {
  End = RunEnd::NothingChanged;
  if (S.Recording < 0) return 1;
  RunRecord Run = S.Runs[static_cast<size_t>(S.Recording)];
  std::vector<RecordedFile> Changed;
  for (RecordedFile &File : Run.Files) {
    HostFileView Bytes;
    std::string Problem;
    const std::string Path = PathUnder(S.Game, File.RelativePath);
    if (!HostViewRegularFile(Path, GameFileLimit, Bytes, Problem)) {
      Message =
          "The record of this run is not complete: " + Path + " cannot be read (" + Problem + ")";
      return 0;
    }
    File.After = StateOf(Bytes);
    // The run left this file as it was, so there is nothing to undo: it leaves the record, and its
    // whole copy is deleted.
    if (File.After == File.Before) {
      if (!File.Patched) HostDelete(PathUnder(RunFolder(S, Run.Number), File.RelativePath));
      continue;
    }
    Changed.push_back(File);
  }
  Run.Files = Changed;
  std::string Reason;
  // A run that changed nothing leaves no record, or the next undo would be spent on it. End stays
  // NothingChanged.
  if (Run.Files.empty()) {
    DropRun(S, Run);
    S.Runs.erase(S.Runs.begin() + S.Recording);
  } else {
    if (!WriteRecord(S, Run, Reason)) {
      Message = "The record of this run is not complete: " + Reason;
      return 0;
    }
    End = RunEnd::Recorded;
    S.Runs[static_cast<size_t>(S.Recording)] = Run;
    // The oldest runs go first, and only after the new record is safely written. A loop, since the
    // store may hold more than one run too many. ORIGINAL is not touched, so the way back to the
    // first state remains.
    while (S.Runs.size() > RunsKept) {
      DropRun(S, S.Runs.front());
      S.Runs.erase(S.Runs.begin());
    }
  }
  // The index is stale after the erasing above. Resetting it also makes the next RecordRun start a
  // new run.
  S.Recording = -1;
  S.Shown.clear();
  return 1;
}

int UndoNewestRun(StoreSession &S, RunRecord &Undone, std::vector<std::string> &Restored,
                  bool &NoRunLeft, std::string &Message) {
  NoRunLeft = S.Runs.empty();
  if (NoRunLeft) {
    Message = "no run of velmora is recorded in " + S.Game + ": nothing to undo";
    return 0;
  }
  // A reference into S.Runs, so it must not be used after the pop_back below; Undone takes its
  // copy before that.
  const RunRecord &Run = S.Runs.back();
  std::vector<PutBackFile> Files;
  // All files are checked before the first is written, so one that was changed by something else
  // stops the undo as a whole.
  for (const RecordedFile &File : Run.Files) {
    PutBackFile Undo;
    bool AlreadyBack = false;
    if (!UndoSource(S, Run, File, Undo, AlreadyBack, Message)) return 0;
    // Put back by an undo that was itself cut short.
    if (AlreadyBack) {
      Restored.push_back(Shown(S.Game, File.RelativePath));
      continue;
    }
    Files.push_back(std::move(Undo));
  }
  if (!PutBack(S, Files, Restored, Message)) return 0;
  Undone = Run;
  // The record goes only after the files are back. If the undo is cut short before this, it can be
  // repeated, and UndoSource finds the files that are done already.
  DropRun(S, Run);
  S.Runs.pop_back();
  return 1;
}

// Puts back every file that ORIGINAL holds, whatever the game files contain now: unlike an undo,
// it does not ask whether something else has changed them.
int RestoreOriginal(StoreSession &S, std::vector<std::string> &Restored, bool &NoOriginal,
                    std::string &Message) {
  // A manifest without entries counts as no backup too, so the caller does not report a restore of
  // nothing.
  NoOriginal = !S.HasOriginal || S.Original.Entries.empty();
  if (NoOriginal) {
    Message = "no backup to put back in " + S.Game + " (it has no " +
              PathUnder(BackupFolderName, std::string("ORIGINAL/") + ManifestName) + ")";
    return 0;
  }
  const std::string Folder = HostJoinPath(S.Folder, "ORIGINAL");
  std::vector<PutBackFile> Files;
  for (const ManifestEntry &Entry : S.Original.Entries) {
    std::string Problem;
    // May be missing: a game file that was deleted is put back from its copy.
    if (!CheckWay(S.Game, Entry.RelativePath, true, Problem)) {
      Message = "nothing restored: " + Problem;
      return 0;
    }
    const std::string Copy = PathUnder(Folder, Entry.RelativePath);
    HostFileView Content;
    if (!HostViewRegularFile(Copy, GameFileLimit, Content, Problem)) {
      Message =
          "nothing restored: the backup " + Copy + " is missing or unreadable (" + Problem + ")";
      return 0;
    }
    if (static_cast<int64_t>(Content.Size) != Entry.State.Size ||
        HashOf(Content, Entry.State.Hash.size()) != Entry.State.Hash) {
      Message =
          "nothing restored: the backup " + Copy + " is damaged: it does not match " + ManifestName;
      return 0;
    }
    // A whole copy, so no ranges. Entry.State is checked again by PutBack on the staged bytes.
    Files.push_back({Entry.RelativePath, Copy, {}, Entry.State});
  }
  if (!PutBack(S, Files, Restored, Message)) return 0;
  // After the restore no record fits the game files any more, so all go, newest first. If this is
  // cut short, those left are still the oldest in their order. ORIGINAL itself stays and can be
  // put back again.
  while (!S.Runs.empty()) {
    DropRun(S, S.Runs.back());
    S.Runs.pop_back();
  }
  return 1;
}

// Tells whether the game files are still as the run left them, stopping at the first that is not.
// An unfinished run and a LAST of 1.1 have no such state to compare with and give NotKnown.
// FirstChanged is set only with Changed.
GameMatch MatchRun(const StoreSession &S, const RunRecord &Run, std::string &FirstChanged) {
  if (Run.FromVersion11 || !Run.Complete()) return GameMatch::NotKnown;
  for (const RecordedFile &File : Run.Files) {
    HostFileView Bytes;
    std::string Problem;
    const std::string Path = PathUnder(S.Game, File.RelativePath);
    // The kind is looked at first, so a missing file, or a link in its place, counts as changed
    // without being opened.
    if (HostEntryKind(Path) != HostEntry::File ||
        !HostViewRegularFile(Path, GameFileLimit, Bytes, Problem) || StateOf(Bytes) != File.After) {
      FirstChanged = Path;
      return GameMatch::Changed;
    }
  }
  return GameMatch::AsLeft;
}

// Like MatchRun, but against the ORIGINAL manifest, hashing in the kind each entry has, as it may
// come from 1.1. A manifest with no entries gives AsLeft, so a caller has to look at HasOriginal
// itself.
GameMatch MatchOriginal(const StoreSession &S, std::string &FirstChanged) {
  for (const ManifestEntry &Entry : S.Original.Entries) {
    HostFileView Bytes;
    std::string Problem;
    const std::string Path = PathUnder(S.Game, Entry.RelativePath);
    if (HostEntryKind(Path) != HostEntry::File ||
        !HostViewRegularFile(Path, GameFileLimit, Bytes, Problem) ||
        static_cast<int64_t>(Bytes.Size) != Entry.State.Size ||
        HashOf(Bytes, Entry.State.Hash.size()) != Entry.State.Hash) {
      FirstChanged = Path;
      return GameMatch::Changed;
    }
  }
  return GameMatch::AsLeft;
}
