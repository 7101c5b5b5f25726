// writes.h - the data patch's writes into the game files: gathered first, then planned as runs
// of adjacent bytes with the bytes there now, so that a failed patch can be put back and a dry
// run can count what would change, then written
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

// One game file under the patch. Its bytes are read from Content where the caller holds them
// (the save file, or both files of a patch planned in memory), else from File.
struct GameFile {
  std::string szGameFile; // as built, for messages
  std::string Path;       // to open it by
  FilePtr File;           // for update; a dry run's only reads; none for a file in memory
  std::vector<uint8_t> Content;
  const std::vector<uint8_t> *Held = nullptr; // the bytes kept by the caller in Content's place
  int InMemory = 0;                           // read from Content (or Held)
  // The patch's writes in the order made, their bytes kept in Bytes.
  struct Write {
    int64_t Offset;
    size_t At, Count;
  };
  std::vector<Write> Writes;
  std::vector<uint8_t> Bytes;
  std::vector<GameByteRun> Runs; // as written, once the runs are applied
};

// The bytes of a file in memory.
inline const std::vector<uint8_t> &GameFileContent(const GameFile &File) {
  return File.Held ? *File.Held : File.Content;
}
// Count bytes of the file as it is from Offset; the count read.
size_t GameFileRead(const GameFile &File, int64_t Offset, uint8_t *Bytes, size_t Count);
// The file's length, -1 when it cannot be told.
int64_t GameFileLength(const GameFile &File);

// What went wrong with the writes of one patch: the first failure, with the errno value.
struct GameWrites {
  int FailedError = 0;
  std::string FailedFile;
};

// Gathers Count bytes for Offset; nothing reaches the file before GameApplyWrites.
void GameWriteAt(GameFile &File, int64_t Offset, const void *Buffer, size_t Count);
// The byte at Offset as the gathered writes leave it; 0 when the file cannot be read there.
int GameReadAt(const GameFile &File, int64_t Offset, uint8_t *Byte);
// The gathered writes as runs in file order, neighbours closer than a few kilobytes joined (the
// bytes between read and written back as they are), each with its old bytes. 0 with errno when
// a run lies past the file's end (a patch never makes a file grow) or cannot be read.
int GameWriteRuns(const GameFile &File, std::vector<GameByteRun> *Runs);
// Writes each of Runs that changes a byte into File's stream, recording it in File.Runs for a
// put back; a failure is recorded in Writes, and once one is recorded nothing more is written.
void GameApplyRuns(GameWrites &Writes, GameFile &File, const std::vector<GameByteRun> &Runs);
// Records a failure with the errno value Error that came outside the writes (a close, the
// trailer) for the file szGameFile; the first failure is the one reported.
void GameWriteFailed(GameWrites &Writes, const std::string &szGameFile, int Error);
// After a failure: says "Couldn't Write <path> (<reason>)!", puts every run that changed back
// through fresh handles, newest first, and says so when there was any, or that it could not.
// The files are closed by then.
void ReportFailedGameWrites(const GameWrites &Writes, const std::vector<GameFile *> &Files,
                            Reporter &Report);
