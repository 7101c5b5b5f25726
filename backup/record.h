// record.h - the text files of VELMORA.BAK, read strictly: the manifests of ORIGINAL (and of a
// LAST left by velmora 1.1) and the record of each run in RUNS/<n>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char *BackupFolderName = "VELMORA.BAK";
inline constexpr const char *ManifestName = "MANIFEST.TXT";
inline constexpr const char *RecordName = "RECORD.TXT";
inline constexpr const char *NoBackupNoteName = "NOBACKUP.TXT";

// The files a manifest or a record may name: the game's own, relative to the game directory
// with "/" between the parts, compared ignoring ASCII case.
inline constexpr const char *GameFileNames[] = {
    "GP2.EXE",
    "F1GSTATE.SAV",
    "GAMEJAMS/WILLIAMS.JAM",
    "GAMEJAMS/TYRRELL.JAM",
    "GAMEJAMS/BENETTON.JAM",
    "GAMEJAMS/MCLAREN.JAM",
    "GAMEJAMS/FOOTWORK.JAM",
    "GAMEJAMS/LOTUS.JAM",
    "GAMEJAMS/JORDAN.JAM",
    "GAMEJAMS/LARROUS.JAM",
    "GAMEJAMS/MINARDI.JAM",
    "GAMEJAMS/LIGIER.JAM",
    "GAMEJAMS/FERRARI.JAM",
    "GAMEJAMS/SAUBER.JAM",
    "GAMEJAMS/SIMTEK.JAM",
    "GAMEJAMS/PACIFIC.JAM",
    "GAMEJAMS/HELMETS1.JAM",
    "GAMEJAMS/B1FTR.JAM",
    "GAMEJAMS/B2FTR.JAM",
    "GAMEJAMS/B1RTR.JAM",
    "GAMEJAMS/B2RTR.JAM",
};
int IsGameFileName(const std::string &RelativePath);

// A file's size and hash: 32 hex digits of XXH3-128, or 64 of SHA-256 in what 1.1 wrote. Size
// -1 when not known (the state after a run that has not finished).
struct FileState {
  int64_t Size = -1;
  std::string Hash;
  bool operator==(const FileState &) const = default;
};

// One line of a manifest: a whole copy of the file under the snapshot folder.
struct ManifestEntry {
  std::string RelativePath;
  FileState State;
  std::string Access; // its mode and owner as HostAccessOf gives them; "" when not kept
};
struct Manifest {
  std::string CarSet; // LAST of 1.1 only: its run's car set and time
  std::string Time;
  std::vector<ManifestEntry> Entries;
};

// Bytes of a file patched in place, as they were before the run wrote over them.
struct ByteRange {
  int64_t Offset = 0;
  std::vector<uint8_t> Old;
};
struct RecordedFile {
  std::string RelativePath;
  bool Patched = false; // else its old content is a whole file beside the record
  FileState Before, After;
  std::string Access; // before the run, as HostAccessOf gives it; "" when not kept
  std::vector<ByteRange> Ranges;
  // The game's file was shared with another folder (hard links) and got a file of its own
  // before the run wrote it: "unshared <path>" after its lines. Undoing the run does not share
  // it again.
  bool Unshared = false;
};
struct RunRecord {
  int Number = 0; // RUNS/<Number>; 0 for the LAST of 1.1
  std::string CarSet, Time, Options;
  bool FromVersion11 = false;
  std::vector<RecordedFile> Files;
  // Every file's state after the run is known: the run finished.
  bool Complete() const;
};

// The text of each, and its strict reading: a blank line, a CR, a line that does not parse, a
// name that is not a game file or comes twice, or a missing last line end makes the text
// damaged, and Problem then says which line and why.
std::string ManifestText(const Manifest &In);
int ParseManifest(const std::string &Text, Manifest &Out, std::string &Problem);
std::string RecordText(const RunRecord &In);
int ParseRecord(const std::string &Text, RunRecord &Out, std::string &Problem);

// The newest run made with --no-backup while the store was there, which no record undoes: its
// car set and time, and every file such runs changed that ORIGINAL did not hold then (a copy
// ORIGINAL took of it later is as such a run left it, not as before velmora).
struct NoBackupNote {
  std::string CarSet, Time;
  std::vector<std::string> Unkept;
};
std::string NoBackupNoteText(const NoBackupNote &In);
int ParseNoBackupNote(const std::string &Text, NoBackupNote &Out, std::string &Problem);

// Text as one line of a record: bytes outside printable ASCII, and "\", as "\xHH".
std::string EscapeText(const std::string &Text);
