// writes.cpp - the data patch's writes into the game files, checked and undoable
#include "game/writes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/file.h"

namespace {
// Count bytes at Offset of the file, kept from At on in its Bytes.
struct Replaced {
  int64_t Offset;
  size_t At, Count;
};

struct WatchedFile {
  std::FILE *File;
  std::string szGameFile;
  std::string Path;
  std::vector<Replaced> Kept; // one per write, some hundreds: the bytes are kept all in one
  std::vector<uint8_t> Bytes;
};

// At most the two game files of one patch.
std::vector<WatchedFile> Watched;
int FailedError = 0;
std::string FailedFile;

WatchedFile *Find(std::FILE *File) {
  for (WatchedFile &W : Watched)
    if (W.File == File) return &W;
  return nullptr;
}

int Keep(WatchedFile &W, int64_t Offset, size_t Count) {
  const size_t At = W.Bytes.size();
  W.Bytes.resize(At + Count);
  errno = 0;
  if (HostPositionedRead(W.File, Offset, W.Bytes.data() + At, Count) != Count) {
    W.Bytes.resize(At);
    // Past the end: the file would grow, which no patch does.
    GameWriteFailed(W.szGameFile, errno ? errno : EINVAL);
    return 0;
  }
  W.Kept.push_back({Offset, At, Count});
  return 1;
}

// Writes back what W's file held, newest first, counting the writes into Restored; 1 when all of
// it went back.
int PutBack(const WatchedFile &W, int &Restored, std::string &Reason) {
  if (W.Kept.empty()) return 1;
  FilePtr File = HostOpenForUpdate(W.Path);
  int Done = File != nullptr;
  std::vector<uint8_t> Now;
  for (auto It = W.Kept.rbegin(); Done && It != W.Kept.rend(); ++It) {
    // Only the bytes that differ: the part of a failed write that never went in may lie where
    // no write can go (past a file size limit).
    const uint8_t *Old = W.Bytes.data() + It->At;
    Now.assign(It->Count, 0);
    const size_t Got = HostReadAt(File.get(), It->Offset, Now.data(), Now.size());
    size_t First = 0, End = It->Count;
    if (Got == It->Count) {
      while (First < End && Now[First] == Old[First])
        ++First;
      while (End > First && Now[End - 1] == Old[End - 1])
        --End;
    }
    if (First < End) {
      ++Restored;
      Done = HostWriteAt(File.get(), It->Offset + static_cast<int64_t>(First), Old + First,
                         End - First);
    }
  }
  if (!HostClose(File)) Done = 0;
  if (!Done) Reason = HostErrnoReason(W.szGameFile.c_str(), errno);
  return Done;
}
} // namespace

void WatchGameFile(std::FILE *File, const std::string &szGameFile, const std::string &Path) {
  Watched.push_back({File, szGameFile, Path, {}, {}});
}

void KeepGameBytes(std::FILE *File, int64_t Offset, size_t Count) {
  if (WatchedFile *W = Find(File)) Keep(*W, Offset, Count);
}

int GameWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count) {
  WatchedFile *W = Find(File);
  if (W) {
    if (FailedError || !Keep(*W, Offset, Count)) return 0;
  }
  // A watched file is an unbuffered stream of HostOpenForUpdate: one positioned write.
  if (W ? HostPositionedWrite(File, Offset, Buffer, Count)
        : HostWriteAt(File, Offset, Buffer, Count))
    return 1;
  // Some bytes may have gone in; they are put back with the rest.
  if (W) GameWriteFailed(W->szGameFile, errno ? errno : EIO);
  return 0;
}

void GameWriteFailed(const std::string &szGameFile, int Error) {
  if (FailedError) return;
  FailedError = Error ? Error : EIO;
  FailedFile = szGameFile;
}

int GameWritesFailed() {
  return FailedError != 0;
}

void ReportFailedGameWrites() {
  if (!FailedError) return;
  std::fprintf(stderr, "Couldn't Write %s (%s)!\n\n", FailedFile.c_str(),
               std::strerror(FailedError));
  // A trailer renewal that failed on its own may have left part of itself: always put back.
  std::string Reason;
  int Back = 1, Restored = 0;
  for (const WatchedFile &W : Watched) {
    std::string Why;
    if (!PutBack(W, Restored, Why) && Back) {
      Back = 0;
      Reason = Why;
    }
  }
  if (!Back)
    std::fprintf(stderr, "Couldn't Put Back %s!\n\n", Reason.c_str());
  else if (Restored)
    std::fprintf(stderr, "Data File(s) Put Back as They Were!\n\n");
}

void EndGameWrites() {
  Watched.clear();
  FailedError = 0;
  FailedFile.clear();
}
