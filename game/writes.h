// writes.h - the data patch's writes into the game files: each one checked, none after the first
// failure, and the bytes each one replaced kept, so that a failed patch can be put back
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Keeps what the following writes into File, a stream of HostOpenForUpdate, replace. szGameFile
// is its path as built, for messages; Path the one to open it by again.
void WatchGameFile(std::FILE *File, const std::string &szGameFile, const std::string &Path);
// Keeps Count bytes of a watched File at Offset as they are now, to be put back with the rest: a
// part that is written through another handle (the save file's trailer).
void KeepGameBytes(std::FILE *File, int64_t Offset, size_t Count);
// Writes Count bytes at Offset; 1 when all were written. Into a watched file the bytes replaced
// are kept first, and once any write has failed nothing more is written.
int GameWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count);
// Records a failure with the errno value Error that came outside GameWriteAt (a close, the
// trailer) for the file szGameFile; the first failure is the one reported.
void GameWriteFailed(const std::string &szGameFile, int Error);
// 1 once a write has failed.
int GameWritesFailed();
// After a failure: prints "Couldn't Write <path> (<reason>)!", puts every kept byte that changed
// back, in reverse order through fresh handles, and says so when there was any, or that it
// could not. The watched files are closed by then.
void ReportFailedGameWrites();
// Forgets the watched files, what was kept and any failure.
void EndGameWrites();
