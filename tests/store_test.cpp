// store_test.cpp - VELMORA.BAK through its API on fixture game folders: the journal of runs and
// undoing them one by one, the strict reading, the lock, links refused and leftovers removed
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "backup/store.h"
#include "host/hash.h"
#include "support/store_scene.h"

namespace {
namespace fs = std::filesystem;
using FakeRun = StoreScene::FakeRun;

std::string Text(const std::vector<uint8_t> &Bytes) {
  return std::string(Bytes.begin(), Bytes.end());
}
std::vector<uint8_t> Bytes(const std::string &Text) {
  return std::vector<uint8_t>(Text.begin(), Text.end());
}

// Three runs, each undone in turn gives the state before it; then nothing is left to undo.
TEST(Store, EachUndoGivesTheStateBeforeItsRun) {
  StoreScene S;
  std::vector<std::map<std::string, std::vector<uint8_t>>> States = {S.GameFiles()};
  const FakeRun Runs[] = {
      {{4096, 100000}, 1, 3, true}, {{4096, 200000}, 2, 5, true}, {{300}, 3, 1, false}};
  for (const FakeRun &R : Runs) {
    ASSERT_EQ(S.Install(R), RunEnd::Recorded);
    States.push_back(S.GameFiles());
    ASSERT_FALSE(States.back() == States[States.size() - 2]);
  }
  StoreSession Read;
  ASSERT_TRUE(Taken(ReadStore(S.Game, Read)));
  ASSERT_EQ(Read.Runs.size(), 3u);
  EXPECT_EQ(Read.Runs[2].Files.size(), 2u); // GP2.EXE and one JAM
  EXPECT_TRUE(Read.Runs[0].Files[0].Patched);
  EXPECT_EQ(Read.Runs[0].Files[0].Ranges.size(), 2u);
  for (const RunRecord &Run : Read.Runs) {
    std::string Changed;
    SCOPED_TRACE(Run.Number);
    EXPECT_EQ(MatchRun(Read, Run, Changed),
              &Run == &Read.Runs.back() ? GameMatch::AsLeft : GameMatch::Changed);
  }
  // The record of a run, its JAMs aside, is small: the old bytes of the patched ranges.
  EXPECT_LT(fs::file_size(FsPath(S.Path("VELMORA.BAK/RUNS/1/RECORD.TXT"))), 65536u);
  for (int Step = 3; Step >= 1; --Step) {
    SCOPED_TRACE(Step);
    S.Undo();
    EXPECT_TRUE(S.GameFiles() == States[static_cast<size_t>(Step - 1)]);
  }
  StoreSession Last;
  ASSERT_TRUE(Taken(OpenStore(S.Game, false, Last)));
  RunRecord Undone;
  std::vector<std::string> Restored;
  const HostError None = UndoNewestRun(Last, Undone, Restored);
  EXPECT_EQ(None.Kind, HostErrorKind::NotFound);
  EXPECT_EQ(None.Why, "no run of velmora is recorded in " + S.Game + ": nothing to undo");
  // ORIGINAL holds each file once, as it was first.
  for (const auto &[Name, Content] : States[0]) {
    if (fs::exists(FsPath(S.Path("VELMORA.BAK/ORIGINAL/" + Name)))) {
      EXPECT_EQ(ReadWholeFile(S.Path("VELMORA.BAK/ORIGINAL/" + Name)), Content) << Name;
    }
  }
}

// Finding 18: the same run twice adds no record, so one undo still gives the game before both.
TEST(Store, ARunThatChangesNothingAddsNoRecord) {
  StoreScene S;
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Install({}), RunEnd::Recorded);
  ASSERT_EQ(S.Install({}), RunEnd::NothingChanged);
  EXPECT_FALSE(fs::exists(FsPath(S.Path("VELMORA.BAK/RUNS/2"))));
  S.Undo();
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// A run killed after its record and part of its writes: the undo still gives the state before.
TEST(Store, ARunThatDidNotFinishIsUndone) {
  StoreScene S;
  const auto Pristine = S.GameFiles();
  {
    StoreSession Run;
    ASSERT_TRUE(Taken(OpenStore(S.Game, true, Run)));
    ASSERT_TRUE(Taken(RecordRun(Run, "SET.GP2", "", S.Plan({}))));
    S.Write({{4096}, 9, 2, false}); // part of what it planned
  }
  StoreSession Read;
  ASSERT_TRUE(Taken(ReadStore(S.Game, Read)));
  ASSERT_EQ(Read.Runs.size(), 1u);
  EXPECT_FALSE(Read.Runs[0].Complete());
  S.Undo();
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// Finding 8: a car set name with a newline and control bytes stays one line, and comes back.
TEST(Store, TheCarSetNameIsEscapedInTheRecord) {
  StoreScene S;
  const std::string Name = "A\nB\x1b[2J\\C.GP2";
  ASSERT_EQ(S.Install({}, Name), RunEnd::Recorded);
  const std::string Record = Text(ReadWholeFile(S.Path("VELMORA.BAK/RUNS/1/RECORD.TXT")));
  EXPECT_NE(Record.find("car set: A\\x0aB\\x1b[2J\\x5cC.GP2\n"), std::string::npos) << Record;
  StoreSession Read;
  ASSERT_TRUE(Taken(ReadStore(S.Game, Read)));
  EXPECT_EQ(Read.Runs[0].CarSet, Name);
}

// A game file changed by another program since the run refuses the undo, naming it.
TEST(Store, AFileChangedSinceTheRunRefusesTheUndo) {
  StoreScene S;
  ASSERT_EQ(S.Install({}), RunEnd::Recorded);
  std::vector<uint8_t> Save = ReadWholeFile(S.Path("F1GSTATE.SAV"));
  Save[50] ^= 0xff;
  WriteWholeFile(S.Path("F1GSTATE.SAV"), Save);
  const auto Before = S.Everything();
  const HostError Refused = S.Undo(false);
  EXPECT_EQ(Refused.Kind, HostErrorKind::Refused);
  EXPECT_EQ(Refused.Why, "nothing restored: " + S.Path("F1GSTATE.SAV") +
                             " has changed since that run, by something else than velmora; "
                             "\"velmora --restore-original " +
                             S.Game + "\" puts back every file as it was before velmora");
  EXPECT_TRUE(S.Everything() == Before);
}

// Finding 2: a damaged manifest or record is never read as empty; it refuses, naming the file
// and the line, and nothing is written.
TEST(Store, ADamagedStoreRefusesNamingTheFileAndLine) {
  // The first From in the file becomes To; "" as From: the text is cut to its first To.size()
  // bytes, or doubled from its second line with To "twice".
  struct Case {
    const char *Name;
    const char *File; // under VELMORA.BAK
    std::string From, To;
    std::string Says; // after "<file> is damaged, "
  };
  const Case Cases[] = {
      {"a blank line", "ORIGINAL/MANIFEST.TXT", "\n", "\n\n", "line 2: a blank line"},
      {"CRLF line ends", "ORIGINAL/MANIFEST.TXT", "\n", "\r\n",
       "line 1: a carriage return (CRLF line ends)"},
      {"a line given twice", "ORIGINAL/MANIFEST.TXT", "", "twice",
       "line 7: GP2.EXE is named twice"},
      {"a name that is not a game file", "ORIGINAL/MANIFEST.TXT", " F1GSTATE.SAV ",
       " GAMEJAMS/passwd ", "line 3: \"GAMEJAMS/passwd\" is not one of the game's files"},
      {"a path that climbs out", "ORIGINAL/MANIFEST.TXT", " GP2.EXE ", " ../GP2.EXE ",
       "line 2: \"../GP2.EXE\" is not one of the game's files"},
      {"a line that does not parse", "ORIGINAL/MANIFEST.TXT", " GP2.EXE ", "GP2.EXE ",
       "line 2: not a line of size, hash and path"},
      {"cut short", "ORIGINAL/MANIFEST.TXT", "cut", "",
       "line 6: it has no line end (the file is cut short)"},
      {"empty", "ORIGINAL/MANIFEST.TXT", "", "", "line 1: the file is empty"},
      {"a record's range outside its file", "RUNS/1/RECORD.TXT", "bytes 4096 ", "bytes 99999999 ",
       "line 6: not a range of old bytes inside the patched file before it, in order"},
      {"a record's unknown line", "RUNS/1/RECORD.TXT", "whole ", "halve ",
       "line 7: not a line of a file's change (whole or patched, sizes, hashes, path)"},
      {"a record naming a file twice", "RUNS/1/RECORD.TXT", "GAMEJAMS/TYRRELL.JAM ",
       "GAMEJAMS/WILLIAMS.JAM ", "line 9: GAMEJAMS/WILLIAMS.JAM is named twice"},
      // Each text ends with its count of lines and the hash of what comes before: a lost line
      // or a changed value that still parses is damage, never a file that has changed.
      {"a manifest's line lost", "ORIGINAL/MANIFEST.TXT", "lost line", "",
       "line 6: the end line counts 6 lines before it, and 5 are there (lines are lost or added)"},
      {"a manifest's end line lost", "ORIGINAL/MANIFEST.TXT", "lost end", "",
       "line 6: the last line is not the end line (lines are lost from the end)"},
      {"a record's before hash changed", "RUNS/1/RECORD.TXT", "patched ", "hash digit",
       "line 11: the lines before it are not those it was written after (a line has changed)"},
      {"a record's old byte changed", "RUNS/1/RECORD.TXT", "bytes 4096 ", "old byte",
       "line 11: the lines before it are not those it was written after (a line has changed)"},
  };
  const auto Damage = [](const Case &c, std::string Text) {
    const size_t Second = Text.find('\n') + 1, Last = Text.rfind('\n', Text.size() - 2) + 1;
    // The lines between the first and the end line, given again before the end line.
    if (c.To == "twice") return Text.insert(Last, Text.substr(Second, Last - Second));
    if (c.From == "lost line") return Text.erase(Second, Text.find('\n', Second) + 1 - Second);
    if (c.From == "lost end") return Text.substr(0, Last);
    // Within the line before the end line.
    if (c.From == "cut") return Text.substr(0, Last - 10);
    if (c.To == "hash digit" || c.To == "old byte") {
      // One hex digit one more: the first of the hash after the size, or of the old bytes.
      const size_t After = Text.find(c.From) + c.From.size();
      char &C = Text[c.To == "old byte" ? After : Text.find(' ', After) + 1];
      C = C == 'f' ? '0' : C == '9' ? 'a' : static_cast<char>(C + 1);
      return Text;
    }
    if (c.From.empty()) return Text.substr(0, c.To.size());
    const size_t At = Text.find(c.From);
    EXPECT_NE(At, std::string::npos) << c.From;
    return At == std::string::npos ? Text : Text.replace(At, c.From.size(), c.To);
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    StoreScene S;
    ASSERT_EQ(S.Install({{4096}, 1, 3, true}), RunEnd::Recorded);
    const std::string Path = S.Path(std::string("VELMORA.BAK/") + c.File);
    WriteWholeFile(Path, Bytes(Damage(c, Text(ReadWholeFile(Path)))));
    const auto Before = S.Everything();
    for (const bool Make : {true, false}) {
      StoreSession Session;
      const HostError Error = OpenStore(S.Game, Make, Session);
      EXPECT_EQ(Error.Kind, HostErrorKind::Damaged);
      EXPECT_EQ(Error.Why, Path + " is damaged, " + c.Says +
                               ": nothing is written until it is mended or removed");
    }
    EXPECT_TRUE(S.Everything() == Before);
  }
}

// ORIGINAL is written once per file: a later run adds only the files it does not hold.
TEST(Store, OriginalIsWrittenOncePerFile) {
  StoreScene S;
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Install({{4096}, 1, 1, false}), RunEnd::Recorded);
  const std::string Copy = S.Path("VELMORA.BAK/ORIGINAL/GP2.EXE");
  const auto Written = fs::last_write_time(FsPath(Copy));
  ASSERT_EQ(S.Install({{4096}, 2, 4, true}), RunEnd::Recorded);
  EXPECT_EQ(fs::last_write_time(FsPath(Copy)), Written);
  StoreSession Read;
  ASSERT_TRUE(Taken(ReadStore(S.Game, Read)));
  EXPECT_EQ(Read.Original.Entries.size(), 6u);
  for (const ManifestEntry &Entry : Read.Original.Entries)
    EXPECT_EQ(ReadWholeFile(S.Path("VELMORA.BAK/ORIGINAL/" + Entry.RelativePath)),
              Pristine.at(Entry.RelativePath))
        << Entry.RelativePath;
  std::vector<std::string> Restored;
  StoreSession Session;
  ASSERT_TRUE(Taken(OpenStore(S.Game, false, Session)));
  ASSERT_TRUE(Taken(RestoreOriginal(Session, Restored)));
  EXPECT_TRUE(S.GameFiles() == Pristine);
  EXPECT_TRUE(Session.Runs.empty());
}

// The journal keeps the newest runs only; ORIGINAL stays.
TEST(Store, TheJournalKeepsTheNewestRuns) {
  StoreScene S;
  for (int Run = 1; Run <= static_cast<int>(RunsKept) + 2; ++Run)
    ASSERT_EQ(S.Install({{4096}, static_cast<uint8_t>(Run), 0, false}), RunEnd::Recorded);
  StoreSession Read;
  ASSERT_TRUE(Taken(ReadStore(S.Game, Read)));
  ASSERT_EQ(Read.Runs.size(), RunsKept);
  EXPECT_EQ(Read.Runs.front().Number, 3);
  EXPECT_EQ(Read.Runs.back().Number, static_cast<int>(RunsKept) + 2);
  EXPECT_FALSE(fs::exists(FsPath(S.Path("VELMORA.BAK/RUNS/2"))));
  EXPECT_TRUE(Read.HasOriginal);
}

// One writer at a time: a second session waits for the lock, then gives up writing nothing.
TEST(Store, ASecondWriterGivesUp) {
  StoreScene S;
  StoreSession First;
  ASSERT_TRUE(Taken(OpenStore(S.Game, true, First)));
  const auto Before = S.Everything();
  StoreSession Second;
  Second.LockWaitMilliseconds = 200;
  const HostError Busy = OpenStore(S.Game, true, Second);
  EXPECT_EQ(Busy.Kind, HostErrorKind::Busy);
  EXPECT_EQ(Busy.Why, "another velmora is working on " + S.Game);
  EXPECT_TRUE(S.Everything() == Before);
  First = StoreSession{};
  StoreSession Third;
  EXPECT_TRUE(Taken(OpenStore(S.Game, true, Third)));
}

// Finding 17: what a killed run left (velmora's temporary files, a run folder without its
// record) goes under the lock; the user's own files stay.
TEST(Store, TheLeftoversOfAKilledRunAreRemoved) {
  StoreScene S;
  ASSERT_EQ(S.Install({}), RunEnd::Recorded);
  const std::vector<std::string> Leftovers = {
      "GP2.EXE.velmora-4242-0", "GAMEJAMS/LOTUS.JAM.velmora-17-3",
      "VELMORA.BAK/ORIGINAL/GAMEJAMS/LOTUS.JAM.velmora-99",
      "VELMORA.BAK/RUNS/1/GP2.EXE.velmora-5-1", "VELMORA.BAK/RUNS/2/GAMEJAMS/LOTUS.JAM"};
  for (const std::string &Name : Leftovers) {
    fs::create_directories(FsPath(S.Path(Name)).parent_path());
    WriteWholeFile(S.Path(Name), {'x'});
  }
  WriteWholeFile(S.Path("GP2.EXE.velmora-notes.txt"), {'m'});
  StoreSession Session;
  ASSERT_TRUE(Taken(OpenStore(S.Game, true, Session)));
  for (const std::string &Name : Leftovers)
    EXPECT_FALSE(fs::exists(FsPath(S.Path(Name)))) << Name;
  EXPECT_FALSE(fs::exists(FsPath(S.Path("VELMORA.BAK/RUNS/2"))));
  EXPECT_TRUE(fs::exists(FsPath(S.Path("GP2.EXE.velmora-notes.txt"))));
  EXPECT_EQ(Session.Runs.size(), 1u);
}

// One lock for everyone: a writer that opens the store, a --no-backup run (on the game folder
// itself when there is no store, making nothing there) and one that only looks (shared) keep
// out whoever they must, with and without VELMORA.BAK.
TEST(Store, OneLockForEveryWriterAndReader) {
  enum Taker { Writer, NoBackup, Reader };
  const auto Take = [](Taker T, const std::string &Game, StoreSession &Session) {
    Session.LockWaitMilliseconds = 50;
    if (T == Writer) return OpenStore(Game, true, Session);
    if (T == NoBackup) return GameLockOf(Game, HostLockKind::Exclusive, Session);
    return GameLockOf(Game, HostLockKind::Shared, Session);
  };
  struct Case {
    const char *Name;
    bool Store;
    Taker Holder, Other;
    bool Waits;
  };
  const Case Cases[] = {
      {"a --no-backup run during an install", true, Writer, NoBackup, true},
      {"a look during an install", true, Writer, Reader, true},
      {"an install during a --no-backup run", true, NoBackup, Writer, true},
      {"an install during a --no-backup run without a store", false, NoBackup, Writer, true},
      {"two --no-backup runs without a store", false, NoBackup, NoBackup, true},
      {"a look during a --no-backup run without a store", false, NoBackup, Reader, true},
      {"an install during a look", true, Reader, Writer, true},
      {"a --no-backup run during a look without a store", false, Reader, NoBackup, true},
      {"two looks", true, Reader, Reader, false},
      {"two looks without a store", false, Reader, Reader, false},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    StoreScene S;
    if (c.Store) {
      ASSERT_EQ(S.Install({{4096}, 1, 1, false}), RunEnd::Recorded);
    }
    const auto Before = S.Everything();
    StoreSession Held, Other;
    ASSERT_TRUE(Taken(Take(c.Holder, S.Game, Held)));
    // A lock without a store makes nothing in the game folder.
    if (c.Holder != Writer) {
      EXPECT_TRUE(S.Everything() == Before);
    }
    const HostError Error = Take(c.Other, S.Game, Other);
    EXPECT_EQ(Error.Kind, c.Waits ? HostErrorKind::Busy : HostErrorKind::None) << Error.Why;
    if (c.Waits) {
      EXPECT_EQ(Error.Why, "another velmora is working on " + S.Game);
    }
    // Refused, the other made nothing either: no store in a folder it could not lock.
    if (c.Waits && c.Holder != Writer) {
      EXPECT_TRUE(S.Everything() == Before);
    }
    Held = StoreSession{};
    if (c.Waits) {
      EXPECT_TRUE(Taken(Take(c.Other, S.Game, Other)));
    }
  }
}

// A store of velmora 1.1 (ORIGINAL and LAST with SHA-256 manifests) is taken over: LAST is the
// newest record, undone as 1.1 did; the next run is recorded after it.
TEST(Store, AStoreOfVersion11IsTakenOver) {
  StoreScene S;
  const auto Pristine = S.GameFiles();
  const std::string Bak = S.Path("VELMORA.BAK");
  std::string Original = "VELMORA backup: size, SHA-256, path in the game directory\n";
  std::string Last = Original + "car set: OLD SET.GP2\ntime: 2024-01-02 03:04:05 UTC\n";
  for (const std::string Name : {"GP2.EXE", "GAMEJAMS/LOTUS.JAM"}) {
    const std::vector<uint8_t> Content = Pristine.at(Name);
    const std::string Line =
        std::to_string(Content.size()) + " " + HostSha256(Content) + " " + Name + "\n";
    Original += Line;
    Last += Line;
    for (const char *Snapshot : {"ORIGINAL", "LAST"}) {
      fs::create_directories(FsPath(S.Path(std::string("VELMORA.BAK/") + Snapshot + "/GAMEJAMS")));
      WriteWholeFile(S.Path(std::string("VELMORA.BAK/") + Snapshot + "/" + Name), Content);
    }
  }
  WriteWholeFile(S.Path("VELMORA.BAK/ORIGINAL/MANIFEST.TXT"), Bytes(Original));
  WriteWholeFile(S.Path("VELMORA.BAK/LAST/MANIFEST.TXT"), Bytes(Last));
  // The game as that 1.1 run left it.
  std::vector<uint8_t> Exe = Pristine.at("GP2.EXE");
  Exe[5000] ^= 1;
  WriteWholeFile(S.Path("GP2.EXE"), Exe);
  const auto After11 = S.GameFiles();

  ASSERT_EQ(S.Install({{4096}, 5, 0, false}), RunEnd::Recorded);
  StoreSession Read;
  ASSERT_TRUE(Taken(ReadStore(S.Game, Read)));
  ASSERT_EQ(Read.Runs.size(), 2u);
  EXPECT_TRUE(Read.Runs[0].FromVersion11);
  EXPECT_EQ(Read.Runs[0].CarSet, "OLD SET.GP2");
  EXPECT_EQ(Read.Runs[1].Number, 1);
  S.Undo();
  EXPECT_TRUE(S.GameFiles() == After11);
  S.Undo();
  EXPECT_TRUE(S.GameFiles() == Pristine);
  EXPECT_FALSE(fs::exists(FsPath(S.Path("VELMORA.BAK/LAST"))));
  // ORIGINAL keeps the 1.1 lines and has the new ones of the files 1.1 did not keep.
  ASSERT_TRUE(Taken(ReadStore(S.Game, Read)));
  EXPECT_EQ(Read.Original.Entries.size(), 2u);
  EXPECT_EQ(Read.Original.Entries[0].State.Hash.size(), 64u);
}

// What the previous velmora wrote, without the end line and under the header of its own, is
// read as it was, undone, and written anew in the current form.
TEST(Store, TextsWithoutTheEndLineAreReadUnderTheirOwnHeader) {
  StoreScene S;
  const auto Pristine = S.GameFiles();
  ASSERT_EQ(S.Install({{4096}, 1, 2, true}), RunEnd::Recorded);
  const auto AfterFirst = S.GameFiles();
  const std::pair<const char *, const char *> Texts[] = {
      {"ORIGINAL/MANIFEST.TXT", "VELMORA backup: size, hash, path in the game directory"},
      {"RUNS/1/RECORD.TXT", "VELMORA run record: a line per file changed, then its undo"}};
  for (const auto &[File, Header] : Texts) {
    const std::string Path = S.Path(std::string("VELMORA.BAK/") + File);
    const std::string Now = Text(ReadWholeFile(Path));
    WriteWholeFile(Path,
                   Bytes(Header + Now.substr(Now.find('\n'), Now.rfind("end ") - Now.find('\n'))));
  }
  ASSERT_EQ(S.Install({{4096}, 2, 3, false}), RunEnd::Recorded);
  const std::string Manifest = Text(ReadWholeFile(S.Path("VELMORA.BAK/ORIGINAL/MANIFEST.TXT")));
  EXPECT_NE(Manifest.find("then the end line\n"), std::string::npos) << Manifest;
  S.Undo();
  EXPECT_TRUE(S.GameFiles() == AfterFirst);
  S.Undo();
  EXPECT_TRUE(S.GameFiles() == Pristine);
}

// Past the largest number the store reads, the kept runs are numbered anew from 1, in their
// order, and each still undoes its run.
TEST(Store, RunNumbersStayWithinWhatTheStoreReads) {
  StoreScene S;
  std::vector<std::map<std::string, std::vector<uint8_t>>> States = {S.GameFiles()};
  ASSERT_EQ(S.Install({{4096}, 1, 1, false}), RunEnd::Recorded);
  States.push_back(S.GameFiles());
  ASSERT_EQ(S.Install({{4096}, 2, 2, false}), RunEnd::Recorded);
  States.push_back(S.GameFiles());
  fs::rename(FsPath(S.Path("VELMORA.BAK/RUNS/1")), FsPath(S.Path("VELMORA.BAK/RUNS/999999998")));
  fs::rename(FsPath(S.Path("VELMORA.BAK/RUNS/2")), FsPath(S.Path("VELMORA.BAK/RUNS/999999999")));
  ASSERT_EQ(S.Install({{4096}, 3, 3, false}), RunEnd::Recorded);
  States.push_back(S.GameFiles());
  StoreSession Read;
  ASSERT_TRUE(Taken(ReadStore(S.Game, Read)));
  std::vector<int> Numbers;
  for (const RunRecord &Run : Read.Runs)
    Numbers.push_back(Run.Number);
  EXPECT_EQ(Numbers, (std::vector<int>{1, 2, 3}));
  for (size_t i = States.size() - 1; i > 0; --i) {
    S.Undo();
    EXPECT_TRUE(S.GameFiles() == States[i - 1]) << i;
  }
}

// A backup copy replaced by other bytes refuses the undo, and so does a missing one.
TEST(Store, ABackupThatDoesNotMatchItsRecordRefuses) {
  for (const bool Missing : {false, true}) {
    SCOPED_TRACE(Missing);
    StoreScene S;
    ASSERT_EQ(S.Install({}), RunEnd::Recorded);
    const std::string Copy = S.Path("VELMORA.BAK/RUNS/1/F1GSTATE.SAV");
    std::vector<uint8_t> Content = ReadWholeFile(Copy);
    fs::remove(FsPath(Copy));
    Content[3] ^= 1;
    if (!Missing) WriteWholeFile(Copy, Content);
    const auto Before = S.Everything();
    const HostError Refused = S.Undo(false);
    EXPECT_EQ(Refused.Kind, HostErrorKind::Damaged);
    EXPECT_EQ(Refused.Why.rfind("nothing restored: the backup " + Copy + " is", 0), 0u)
        << Refused.Why;
    EXPECT_TRUE(S.Everything() == Before);
  }
}
} // namespace

namespace {
// Finding 6: a backup copy swapped for other bytes while the undo runs. The staged bytes are
// hashed before anything is renamed, so an undo either refuses or puts back exactly the file as
// it was.
TEST(Store, ABackupSwappedDuringTheUndoNeverReachesTheGame) {
  StoreScene S;
  const auto Pristine = S.GameFiles();
  const std::string Jam = std::string("GAMEJAMS/") + FixtureJamNames[0] + ".JAM";
  int Undone = 0, Refused = 0;
  for (int Round = 0; Round < 30 && (Undone < 3 || Refused < 3); ++Round) {
    ASSERT_EQ(S.Install({{4096}, static_cast<uint8_t>(Round + 1), 1, false}), RunEnd::Recorded);
    // Each round undoes its run: the record is always the first.
    const std::string Copy = S.Path("VELMORA.BAK/RUNS/1/" + Jam);
    std::vector<uint8_t> Wrong = ReadWholeFile(Copy);
    ASSERT_GT(Wrong.size(), 7u);
    Wrong[7] ^= 0x55;
    const std::vector<uint8_t> Right = ReadWholeFile(Copy);
    WriteWholeFile(Copy + ".right", Right);
    WriteWholeFile(Copy + ".wrong", Wrong);
    std::atomic<bool> Stop{false};
    std::thread Swapper([&] {
      for (int Flip = 0; !Stop; ++Flip) {
        std::error_code Error;
        fs::copy_file(FsPath(Copy + (Flip % 2 ? ".wrong" : ".right")), FsPath(Copy + ".next"),
                      fs::copy_options::overwrite_existing, Error);
        fs::rename(FsPath(Copy + ".next"), FsPath(Copy), Error);
      }
    });
    StoreSession Session;
    RunRecord Run;
    std::vector<std::string> Restored;
    ASSERT_TRUE(Taken(OpenStore(S.Game, false, Session)));
    const HostError Error = UndoNewestRun(Session, Run, Restored);
    const bool Done = !Error;
    Stop = true;
    Swapper.join();
    Session = StoreSession{}; // its lock let go
    if (Done) {
      ++Undone;
      EXPECT_EQ(ReadWholeFile(S.Path(Jam)), Pristine.at(Jam));
    } else {
      ++Refused;
      EXPECT_NE(ReadWholeFile(S.Path(Jam)), Pristine.at(Jam)) << Error.Why;
      // The right copy back, and the run undone as it should be.
      WriteWholeFile(Copy + ".next", Right);
      fs::rename(FsPath(Copy + ".next"), FsPath(Copy));
      S.Undo();
    }
    for (const char *Extra : {".right", ".wrong", ".next"})
      fs::remove(FsPath(Copy + Extra));
    EXPECT_TRUE(S.GameFiles() == Pristine);
  }
  EXPECT_GT(Undone + Refused, 0);
}
} // namespace
