// writes.cpp - the data patch's writes into the game files, gathered, checked and undoable
#include "game/writes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/file.h"

namespace {
// Writes closer than this are joined into one run: a read and a write of a few kilobytes cost
// less than a system call each.
constexpr int64_t JoinGap = 4096;

// Writes back what File held before its runs, newest first, counting the writes into Restored;
// 1 when all of it went back.
int PutBack(const GameFile &W, int &Restored, std::string &Reason) {
  if (W.Runs.empty()) return 1;
  FilePtr File = HostOpenForUpdate(W.Path);
  int Done = File != nullptr;
  std::vector<uint8_t> Now;
  for (auto It = W.Runs.rbegin(); Done && It != W.Runs.rend(); ++It) {
    // Only the bytes that differ: the part of a failed write that never went in may lie where
    // no write can go (past a file size limit).
    const std::vector<uint8_t> &Old = It->Old;
    Now.assign(Old.size(), 0);
    const size_t Got = HostReadAt(File.get(), It->Offset, Now.data(), Now.size());
    size_t First = 0, End = Old.size();
    if (Got == Old.size()) {
      while (First < End && Now[First] == Old[First])
        ++First;
      while (End > First && Now[End - 1] == Old[End - 1])
        --End;
    }
    if (First < End) {
      ++Restored;
      Done = HostWriteAt(File.get(), It->Offset + static_cast<int64_t>(First), Old.data() + First,
                         End - First);
    }
  }
  if (!HostClose(File)) Done = 0;
  if (!Done) Reason = HostErrnoReason(W.szGameFile.c_str(), errno);
  return Done;
}
} // namespace

size_t GameFileRead(const GameFile &File, int64_t Offset, uint8_t *Bytes, size_t Count) {
  if (!File.InMemory)
    return File.File ? HostPositionedRead(File.File.get(), Offset, Bytes, Count) : 0;
  const std::vector<uint8_t> &Content = GameFileContent(File);
  if (Offset < 0 || static_cast<uint64_t>(Offset) >= Content.size()) return 0;
  const size_t Got = std::min(Count, Content.size() - static_cast<size_t>(Offset));
  std::copy_n(Content.begin() + static_cast<std::ptrdiff_t>(Offset), Got, Bytes);
  return Got;
}

int64_t GameFileLength(const GameFile &File) {
  if (File.InMemory) return static_cast<int64_t>(GameFileContent(File).size());
  return File.File ? HostFileLength(File.File.get()) : -1;
}

void GameWriteAt(GameFile &File, int64_t Offset, const void *Buffer, size_t Count) {
  const size_t At = File.Bytes.size();
  const auto *Bytes = static_cast<const uint8_t *>(Buffer);
  File.Bytes.insert(File.Bytes.end(), Bytes, Bytes + Count);
  File.Writes.push_back({Offset, At, Count});
}

int GameReadAt(const GameFile &File, int64_t Offset, uint8_t *Byte) {
  for (auto It = File.Writes.rbegin(); It != File.Writes.rend(); ++It)
    if (Offset >= It->Offset && Offset < It->Offset + static_cast<int64_t>(It->Count)) {
      *Byte = File.Bytes[It->At + static_cast<size_t>(Offset - It->Offset)];
      return 1;
    }
  return GameFileRead(File, Offset, Byte, 1) == 1;
}

int GameWriteRuns(const GameFile &File, std::vector<GameByteRun> *Runs) {
  Runs->clear();
  std::vector<GameFile::Write> Sorted = File.Writes;
  std::stable_sort(
      Sorted.begin(), Sorted.end(),
      [](const GameFile::Write &A, const GameFile::Write &B) { return A.Offset < B.Offset; });
  // The spans of the runs first, then each run's old bytes in one read and the writes laid
  // over them in the order they were made.
  std::vector<std::pair<int64_t, int64_t>> Spans;
  for (const GameFile::Write &W : Sorted) {
    const int64_t End = W.Offset + static_cast<int64_t>(W.Count);
    if (!Spans.empty() && W.Offset <= Spans.back().second + JoinGap)
      Spans.back().second = std::max(Spans.back().second, End);
    else
      Spans.emplace_back(W.Offset, End);
  }
  const int64_t Length = GameFileLength(File);
  for (const auto &[First, End] : Spans) {
    if (End > Length) {
      errno = EINVAL; // past the end: the file would grow, which no patch does
      return 0;
    }
    GameByteRun Run;
    Run.Offset = First;
    Run.Old.resize(static_cast<size_t>(End - First));
    errno = 0;
    if (GameFileRead(File, First, Run.Old.data(), Run.Old.size()) != Run.Old.size()) {
      if (errno == 0) errno = EIO;
      return 0;
    }
    Run.New = Run.Old;
    Runs->push_back(std::move(Run));
  }
  for (const GameFile::Write &W : File.Writes) {
    auto Run =
        std::upper_bound(Runs->begin(), Runs->end(), W.Offset,
                         [](int64_t Offset, const GameByteRun &R) { return Offset < R.Offset; });
    --Run;
    std::copy_n(File.Bytes.begin() + static_cast<std::ptrdiff_t>(W.At), W.Count,
                Run->New.begin() + (W.Offset - Run->Offset));
  }
  return 1;
}

void GameApplyRuns(GameWrites &Writes, GameFile &File, const std::vector<GameByteRun> &Runs) {
  if (Writes.FailedError) return;
  for (const GameByteRun &Run : Runs) {
    if (Run.New == Run.Old) continue;
    errno = 0;
    const int Written =
        HostPositionedWrite(File.File.get(), Run.Offset, Run.New.data(), Run.New.size());
    // Some bytes may have gone in; they are put back with the rest.
    File.Runs.push_back(Run);
    if (!Written) {
      GameWriteFailed(Writes, File.szGameFile, errno ? errno : EIO);
      return;
    }
  }
}

void GameWriteFailed(GameWrites &Writes, const std::string &szGameFile, int Error) {
  if (Writes.FailedError) return;
  Writes.FailedError = Error ? Error : EIO;
  Writes.FailedFile = szGameFile;
}

void ReportFailedGameWrites(const GameWrites &Writes, const std::vector<GameFile *> &Files,
                            Reporter &Report) {
  if (!Writes.FailedError) return;
  Report.Say("Couldn't Write " + Writes.FailedFile + " (" + std::strerror(Writes.FailedError) +
             ")!\n\n");
  // A trailer renewal that failed on its own may have left part of itself: always put back.
  std::string Reason;
  int Back = 1, Restored = 0;
  for (const GameFile *W : Files) {
    std::string Why;
    if (W && !PutBack(*W, Restored, Why) && Back) {
      Back = 0;
      Reason = Why;
    }
  }
  if (!Back)
    Report.Say("Couldn't Put Back " + Reason + "!\n\n");
  else if (Restored)
    Report.Say("Data File(s) Put Back as They Were!\n\n");
}
