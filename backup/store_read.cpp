// store_read.cpp - VELMORA.BAK opened: the lock, a killed run's leftovers, the strict reading
#include <algorithm>
#include <cerrno>

#include "backup/store_parts.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/store.h"

namespace {
HostError Damaged(const std::string &File, const std::string &Problem) {
  return HostFail(HostErrorKind::Damaged, File + " is damaged, " + Problem +
                                              ": nothing is written until it is mended or removed");
}

HostError Unlisted(const std::string &Folder) {
  return HostFail(HostErrorKind::Io, HostErrnoReason((Folder + " cannot be read").c_str(), errno));
}

// Reads a text file of the store whole; Missing when it is not there.
HostError ReadText(const std::string &Path, std::string &Text, bool &Missing) {
  Missing = HostEntryKind(Path) == HostEntry::Missing;
  if (Missing) return {};
  std::vector<uint8_t> Bytes;
  std::string Reason;
  if (!HostReadRegularFile(Path, GameFileLimit, Bytes, Reason))
    return HostFail(HostErrorKind::Io,
                    Path + " cannot be read (" + Reason + "): nothing is written");
  Text.assign(Bytes.begin(), Bytes.end());
  return {};
}

int ParseNumber(const std::string &Name, int &Number) {
  int64_t Value = 0;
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
HostError WalkStore(const std::string &Folder, bool Clean) {
  std::vector<std::string> Names;
  if (!HostListDirectory(Folder, &Names)) return Unlisted(Folder);
  for (const std::string &Name : Names) {
    const std::string Path = HostJoinPath(Folder, Name);
    const HostEntry Kind = HostEntryKind(Path);
    if (Clean && HostIsBesideName(Name) && Kind != HostEntry::Directory) {
      HostDelete(Path);
      continue;
    }
    if (Kind == HostEntry::Link || Kind == HostEntry::Other)
      return HostFail(Kind == HostEntry::Link ? HostErrorKind::Link : HostErrorKind::NotRegular,
                      Path +
                          (Kind == HostEntry::Link ? " is a link" : " is not a file or a folder") +
                          ": velmora follows nothing out of the store, and writes nothing");
    if (Kind == HostEntry::Directory)
      if (HostError Error = WalkStore(Path, Clean)) return Error;
  }
  return {};
}

// The leftovers of a killed run beside the game files.
void RemoveLeftoversIn(const std::string &Folder) {
  std::vector<std::string> Names;
  if (!HostListDirectory(Folder, &Names)) return;
  for (const std::string &Name : Names)
    if (HostIsBesideName(Name) && HostEntryKind(HostJoinPath(Folder, Name)) != HostEntry::Directory)
      HostDelete(HostJoinPath(Folder, Name));
}

// A LAST of 1.1 as a record: whole copies, nothing known of the state its run left.
RunRecord FromLast(const Manifest &Last) {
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

// A manifest of the store, when it is there.
HostError ReadManifest(const std::string &Path, Manifest &Read, bool &Missing) {
  std::string Text, Problem;
  if (HostError Error = ReadText(Path, Text, Missing)) return Error;
  if (!Missing && !ParseManifest(Text, Read, Problem)) return Damaged(Path, Problem);
  return {};
}

// The numbered records of RUNS, oldest first; with Clean, a run folder without its record goes.
HostError ReadRuns(const std::string &Runs, bool Clean, std::vector<RunRecord> &Numbered) {
  std::vector<std::string> Names;
  if (HostEntryKind(Runs) == HostEntry::Directory && !HostListDirectory(Runs, &Names))
    return Unlisted(Runs);
  for (const std::string &Name : Names) {
    const std::string Folder = HostJoinPath(Runs, Name);
    RunRecord Run;
    if (!ParseNumber(Name, Run.Number) || HostEntryKind(Folder) != HostEntry::Directory)
      return Damaged(Runs, "it holds " + EscapeText(Name) + ", which is not a run's folder");
    const std::string Record = HostJoinPath(Folder, RecordName);
    std::string Text, Problem;
    bool Missing = false;
    if (HostError Error = ReadText(Record, Text, Missing)) return Error;
    if (Missing) {
      // A run killed before its record was in place had not written a game file yet.
      if (Clean) HostRemoveTree(Folder);
      continue;
    }
    const int Number = Run.Number;
    if (!ParseRecord(Text, Run, Problem)) return Damaged(Record, Problem);
    Run.Number = Number;
    Numbered.push_back(std::move(Run));
  }
  std::sort(Numbered.begin(), Numbered.end(),
            [](const RunRecord &A, const RunRecord &B) { return A.Number < B.Number; });
  return {};
}

HostError ReadAll(StoreSession &S, bool Clean) {
  S.Original = Manifest{};
  S.HasOriginal = false;
  S.Runs.clear();
  const HostEntry Kind = HostEntryKind(S.Folder);
  if (Kind == HostEntry::Missing) return {};
  if (Kind == HostEntry::Link)
    return HostFail(HostErrorKind::Link,
                    S.Folder + " is a link: velmora follows nothing out of the game directory");
  if (Kind != HostEntry::Directory)
    return HostFail(HostErrorKind::NotRegular,
                    S.Folder + " is not a folder: velmora keeps its backups there");
  if (HostError Error = WalkStore(S.Folder, Clean)) return Error;
  const std::string OriginalManifest =
      HostJoinPath(HostJoinPath(S.Folder, StoreOriginalName), ManifestName);
  bool Missing = false;
  if (HostError Error = ReadManifest(OriginalManifest, S.Original, Missing)) return Error;
  S.HasOriginal = !Missing;
  S.HasNote = false;
  {
    const std::string NotePath = HostJoinPath(S.Folder, NoBackupNoteName);
    std::string Text, Problem;
    if (HostError Error = ReadText(NotePath, Text, Missing)) return Error;
    if (!Missing && !ParseNoBackupNote(Text, S.Note, Problem)) return Damaged(NotePath, Problem);
    S.HasNote = !Missing;
  }
  // 1.1's own temporary folders, left by a run of it that was killed.
  if (Clean)
    for (const char *Name : {"LAST.NEW", "LAST.OLD"})
      HostRemoveTree(HostJoinPath(S.Folder, Name));
  Manifest Last;
  if (HostError Error =
          ReadManifest(HostJoinPath(HostJoinPath(S.Folder, "LAST"), ManifestName), Last, Missing))
    return Error;
  if (!Missing) S.Runs.push_back(FromLast(Last));
  std::vector<RunRecord> Numbered;
  if (HostError Error = ReadRuns(HostJoinPath(S.Folder, StoreRunsName), Clean, Numbered))
    return Error;
  for (RunRecord &Run : Numbered)
    S.Runs.push_back(std::move(Run));
  if (!S.HasOriginal && !S.Runs.empty())
    return Damaged(OriginalManifest, "it is missing while runs are recorded");
  return {};
}
} // namespace

HostError ReadHeldStore(StoreSession &S) {
  S.Folder = HostLocate(S.Game, BackupFolderName);
  return ReadAll(S, false);
}

HostError GameLockOf(const std::string &Game, HostLockKind Kind, StoreSession &Session) {
  Session.Game = Game;
  const std::string Folder = HostLocate(Game, BackupFolderName);
  const std::string LockPath = HostJoinPath(Folder, StoreLockName);
  std::string Reason;
  const auto Said = [&](HostLockResult Result, const std::string &Path) {
    if (Result == HostLockResult::Busy)
      return HostFail(HostErrorKind::Busy, "another velmora is working on " + Game);
    if (Result == HostLockResult::Failed)
      return HostFail(HostErrorKind::Io, Path + " cannot be locked (" + Reason + ")");
    return HostError{};
  };
  // A store of 1.1 has no lock file, and one that only looks makes none.
  const auto TakeStore = [&] {
    if (Kind == HostLockKind::Shared && HostEntryKind(LockPath) == HostEntry::Missing)
      return HostError{};
    return Said(HostTakeLock(LockPath, Session.LockWaitMilliseconds, Session.Lock, Reason, Kind),
                LockPath);
  };
  if (HostEntryKind(Folder) == HostEntry::Directory) return TakeStore();
  // No folder, nothing to keep from changing: what follows refuses it as it is.
  if (!HostIsDirectory(Game)) return {};
  if (HostError Error =
          Said(HostTakeFolderLock(Game, HostLocate(Game, "GP2.EXE"), Session.LockWaitMilliseconds,
                                  Session.FolderLock, Reason, Kind),
               Game))
    return Error;
  // Made meanwhile by a run that held the folder's lock until it held the store's.
  if (HostEntryKind(Folder) == HostEntry::Directory) {
    if (HostError Error = TakeStore()) return Error;
    Session.FolderLock = HostLock{};
  }
  return {};
}

HostError ReadStore(const std::string &Game, StoreSession &Session) {
  Session.Game = Game;
  Session.Folder = HostLocate(Game, BackupFolderName);
  Session.Writing = false;
  // Held while the store is read; a caller that looks at the game files after it holds the lock
  // itself (GameLockOf) for as long.
  StoreSession Reading;
  Reading.LockWaitMilliseconds = Session.LockWaitMilliseconds;
  if (HostError Error = GameLockOf(Game, HostLockKind::Shared, Reading)) return Error;
  return ReadAll(Session, false);
}

HostError OpenStore(const std::string &Game, bool Make, StoreSession &Session) {
  Session.Game = Game;
  Session.Folder = HostLocate(Game, BackupFolderName);
  const HostEntry Kind = HostEntryKind(Session.Folder);
  if (Kind == HostEntry::Missing && !Make) return ReadStore(Game, Session);
  if (Kind == HostEntry::Missing) {
    // The store is made under the folder's lock, which a --no-backup run there holds.
    if (HostError Error = GameLockOf(Game, HostLockKind::Exclusive, Session)) return Error;
    if (HostEntryKind(Session.Folder) == HostEntry::Missing)
      if (HostError Error = MakeFolder(Session.Folder)) return CouldntBackUp(Session.Folder, Error);
  }
  if (Kind != HostEntry::Missing && Kind != HostEntry::Directory) return ReadAll(Session, false);
  const std::string LockPath = HostJoinPath(Session.Folder, StoreLockName);
  std::string Reason;
  // Held already when the store was made meanwhile by another run (GameLockOf took it).
  switch (Session.Lock.Handle != -1
              ? HostLockResult::Taken
              : HostTakeLock(LockPath, Session.LockWaitMilliseconds, Session.Lock, Reason)) {
  case HostLockResult::Taken:
    break;
  case HostLockResult::Busy:
    return HostFail(HostErrorKind::Busy, "another velmora is working on " + Game);
  case HostLockResult::Failed:
    return CouldntBackUp(LockPath, HostFail(HostErrorKind::Io, Reason));
  }
  Session.FolderLock = HostLock{};
  Session.Writing = true;
  if (HostError Error = ReadAll(Session, true)) return Error;
  RemoveLeftoversIn(Game);
  RemoveLeftoversIn(HostLocate(Game, "GAMEJAMS"));
  return {};
}
