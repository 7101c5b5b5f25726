// store.h - VELMORA.BAK, the store of a game directory: ORIGINAL, the files as they were before
// velmora first changed them (whole copies, each written once and never replaced), and a journal
// of runs in RUNS/<n>, each record saying what its run changed and holding what undoes it.
//
// One writer at a time: a session holds the lock of the store from OpenStore to its end.
// Nothing is followed out of the game directory: a link (on Windows a reparse point) at a game
// file, at GAMEJAMS, at VELMORA.BAK or anything under it is refused before the first write.
#pragma once

#include <string>
#include <vector>

#include "backup/record.h"
#include "host/error.h"
#include "host/guard.h"

inline constexpr int StoreLockWaitMilliseconds = 10000;
// The journal keeps the newest runs; older records are dropped as a run is added.
inline constexpr size_t RunsKept = 20;
// No game file is larger: GP2.EXE, the largest, is 5.7 MB.
inline constexpr int64_t GameFileLimit = 64 << 20;
// The largest run number the store reads (RUNS/<n>, nine digits); past it the kept runs are
// numbered anew from 1.
inline constexpr int RunNumberLimit = 999999999;

// How a run is going to change a game file, which tells what undoes it.
enum class FileChange {
  // A new file renamed over it (a JAM through the converter): the old file stays in the record
  // as a hard link, or as a copy where the file system has none.
  Replaced,
  // Written in place where the run does not say which bytes: a whole copy in the record.
  Rewritten,
  // Written in place at Ranges only: their old bytes go into the record.
  Patched,
};

// A game file a run is about to write: its path as built for messages and as found on disk,
// and for a patched one each range it is going to write with the bytes there now.
struct PlannedFile {
  std::string Shown, Path;
  FileChange How = FileChange::Replaced;
  std::vector<ByteRange> Ranges;
  // It was shared with another folder (hard links) and got a file of its own before the run.
  bool Unshared = false;
  // Its mode and owner before the run (HostAccessOf), when the run may have changed them to
  // write it; "" takes them from the file as it is.
  std::string Access{};
};

// An open store. Owned by the caller; the lock goes with it.
struct StoreSession {
  std::string Game;    // as typed
  std::string Folder;  // VELMORA.BAK in the case found
  HostLock Lock;       // VELMORA.BAK/LOCK
  HostLock FolderLock; // the game folder's own, where it has no store (GameLockOf)
  int LockWaitMilliseconds = StoreLockWaitMilliseconds;
  bool Writing = false;
  bool HasOriginal = false; // ORIGINAL has its manifest
  Manifest Original;
  std::vector<RunRecord> Runs; // oldest first; a LAST of 1.1 first of all
  bool HasNote = false;        // a --no-backup run is noted (NOBACKUP.TXT)
  NoBackupNote Note;
  int Recording = -1;             // the index in Runs of this session's run, -1 before RecordRun
  std::vector<std::string> Shown; // for each file of that record, its path for messages
};

// Every refusal below is a HostError: its Why is the whole message as the command line shows
// it, its Kind what the callers decide by. Busy: another velmora holds the lock. Damaged: a
// manifest or record that does not read (naming the file and the line), or a backup that does
// not match it. Link, NotRegular, NotFound: what stands on the way to a file. Refused: what the
// store will not do (a file that is no game file, a game file changed since the run). Io: the
// system refused a read or a write.

// --- reading (store_read.cpp)

// Opens the store of Game for a run that writes into it: makes VELMORA.BAK when missing, takes
// its lock (waiting up to 10 s for another velmora), removes what a killed run left (files
// named as velmora's temporary files, a run folder without its record), then reads ORIGINAL and
// every record strictly. Refused, and nothing written, when another velmora holds the lock
// (Busy, "another velmora is working on <Game>"), the store is damaged or holds a link.
// A restore asks for no store to be made: without VELMORA.BAK (Make false) the session is
// empty, not locked, and nothing is written.
HostError OpenStore(const std::string &Game, bool Make, StoreSession &Session);
// The same reading without writing anything, under the lock taken shared (GameLockOf) while it
// reads: for the commands that only look, which then see no run half done (they hold the lock
// themselves while they compare game files). A game directory without VELMORA.BAK reads as an
// empty store.
HostError ReadStore(const std::string &Game, StoreSession &Session);

// The one lock of a game directory, for what does not open its store for writing: a
// --no-backup run (Exclusive) and those that only look (Shared). It is the store's LOCK when
// VELMORA.BAK is there; else the game folder's own (HostTakeFolderLock), which makes nothing in
// it, and which a run that makes VELMORA.BAK holds until it holds the store's. Busy ("another
// velmora is working on <Game>") after waiting Session.LockWaitMilliseconds.
HostError GameLockOf(const std::string &Game, HostLockKind Kind, StoreSession &Session);

// --- recording (store_record.cpp)

// A dry run's check of what RecordRun would need: no link on the way to any file or in the
// store, the store readable, its folders writable, and room for the copies. Refused with
// "Couldn't Back Up %s!" and the reason, as the real run would stop.
HostError CheckRun(const std::string &Game, const std::vector<PlannedFile> &Files);
// For a run that keeps no backups: the way to each of Files checked as RecordRun checks it (a
// link, or anything but a folder or a regular file, on the way or at the file refused), so that
// it is refused alike. The reason with "Couldn't Open <Shown>!" before it.
HostError CheckNoLink(const std::string &Game, const std::vector<PlannedFile> &Files);

// Before the run's first write to any of Files: keeps in ORIGINAL each one it does not hold yet,
// and writes this run's record with every file's size and hash and what undoes it, all synced
// and renamed into place. May be called again in the same session with more files; a file
// already in the record is left as it is. Refused with "Couldn't Back Up %s!" and the system's
// reason, and then the files are not to be written.
HostError RecordRun(StoreSession &Session, const std::string &CarSet, const std::string &Options,
                    const std::vector<PlannedFile> &Files);

// NotCompleted: the record could not be completed; it keeps every backup it names and undoes
// the run as one that did not finish.
enum class RunEnd { Recorded, NothingChanged, NotCompleted };
// After the run's last write: adds the state each file was left in to the record, drops the
// files the run left as they were, and the record itself when that is every file (End is then
// NothingChanged); keeps the newest RunsKept records. Also after a failed run. Refused when
// the record cannot be completed (End NotCompleted): it then still undoes the run, and every
// backup it names is kept.
HostError CompleteRun(StoreSession &Session, RunEnd &End);

// After a --no-backup run that changed the game files Changed (relative, "/" between the
// parts), under the lock GameLockOf took for it: when the store is there, notes the run (its
// car set and time, and which of Changed ORIGINAL did not hold), replacing the note before and
// keeping its files. Nothing when there is no store.
HostError NoteNoBackupRun(StoreSession &Session, const std::string &CarSet,
                          const std::vector<std::string> &Changed);
// Whether the noted --no-backup run came after every recorded one: it is then what is installed.
bool NoBackupRunIsNewest(const StoreSession &Session);

// --- undo (store_undo.cpp)

// Undoes the newest run recorded and removes its record. Every file is checked before any is
// written: each backup against the record, and each game file against the state the run left
// (a file changed since refuses, naming it). The bytes put back are hashed as they are staged,
// and renamed into place only when the hash is the recorded one; owner and mode are kept.
// Undone gets the record, Restored the paths put back (also those renamed into place before a
// rename failed). NotFound when there is no record to undo.
HostError UndoNewestRun(StoreSession &Session, RunRecord &Undone,
                        std::vector<std::string> &Restored);
// Puts back every file of ORIGINAL, each checked against its manifest first, and clears the
// journal, whose runs no longer apply; and the note of a --no-backup run too, unless one
// changed files that ORIGINAL did not hold then (Session.Note.Unkept): those are not as before
// velmora. NotFound when there is nothing kept.
HostError RestoreOriginal(StoreSession &Session, std::vector<std::string> &Restored);

// --- matching (store_match.cpp)

// Whether the game files are still as a run left them.
enum class GameMatch { AsLeft, Changed, NotKnown };
// For Run: every file it changed against its state after it (NotKnown for a run that did not
// finish or came from 1.1); FirstChanged names the first that differs.
GameMatch MatchRun(const StoreSession &Session, const RunRecord &Run, std::string &FirstChanged);
// For ORIGINAL: every file it holds against its copy's manifest line.
GameMatch MatchOriginal(const StoreSession &Session, std::string &FirstChanged);

// The game file Path (relative, "/" between the parts) under Root, in the host's form.
std::string PathUnder(const std::string &Root, const std::string &RelativePath);
