// writes.h - the data patch's writes into the game files: gathered first, then written in runs
// of adjacent bytes, each run's old bytes read before it is written and kept, so that a failed
// patch can be put back and a dry run can count what would change
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/file.h"
#include "report/report.h"

// A run of bytes of a game file: where it starts, the bytes the patch puts there and the ones
// it found.
struct GameByteRun {
  int64_t Offset = 0;
  std::vector<uint8_t> New, Old;
};

// One game file under the patch.
struct GameFile {
  std::string szGameFile; // as built, for messages
  std::string Path;       // to open it by
  FilePtr File;           // for update; a dry run's only reads
  // The patch's writes in the order made, their bytes kept in Bytes.
  struct Write {
    int64_t Offset;
    size_t At, Count;
  };
  std::vector<Write> Writes;
  std::vector<uint8_t> Bytes;
  std::vector<GameByteRun> Runs; // as written, once the writes are applied
};

// What went wrong with the writes of one patch: the first failure, with the errno value.
struct GameWrites {
  int FailedError = 0;
  std::string FailedFile;
};

// Gathers Count bytes for Offset; nothing reaches the file before GameApplyWrites.
void GameWriteAt(GameFile &File, int64_t Offset, const void *Buffer, size_t Count);
// The byte at Offset as the gathered writes leave it; 0 when the file cannot be read there.
int GameReadAt(GameFile &File, int64_t Offset, uint8_t *Byte);
// The gathered writes as runs in file order, neighbours closer than a few kilobytes joined (the
// bytes between read and written back as they are), each with its old bytes. 0 with errno when
// a run lies past the file's end (a patch never makes a file grow) or cannot be read.
int GameWriteRuns(GameFile &File, std::vector<GameByteRun> *Runs);
// Writes the runs of File, recording them for a put back; a failure is recorded in Writes, and
// once one is recorded nothing more is written.
void GameApplyWrites(GameWrites &Writes, GameFile &File);
// Records a failure with the errno value Error that came outside the writes (a close, the
// trailer) for the file szGameFile; the first failure is the one reported.
void GameWriteFailed(GameWrites &Writes, const std::string &szGameFile, int Error);
// After a failure: says "Couldn't Write <path> (<reason>)!", puts every run that changed back
// through fresh handles, newest first, and says so when there was any, or that it could not.
// The files are closed by then.
void ReportFailedGameWrites(const GameWrites &Writes, const std::vector<GameFile *> &Files,
                            Reporter &Report);
