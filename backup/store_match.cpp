// store_match.cpp - whether the game files are still as a run, or ORIGINAL, says they were
#include "backup/store_parts.h"

namespace {
// 1 when the game file Relative is a regular file whose bytes hold State.
// Otherwise FirstChanged names it.
int Holds(const StoreSession &S, const std::string &Relative, const FileState &State,
          std::string &FirstChanged) {
  HostFileView Bytes;
  std::string Problem;
  const std::string Path = PathUnder(S.Game, Relative);
  if (HostEntryKind(Path) == HostEntry::File &&
      HostViewRegularFile(Path, GameFileLimit, Bytes, Problem) &&
      static_cast<int64_t>(Bytes.Size) == State.Size &&
      HashOf(Bytes, State.Hash.size()) == State.Hash)
    return 1;
  FirstChanged = Path;
  return 0;
}
} // namespace

GameMatch MatchRun(const StoreSession &S, const RunRecord &Run, std::string &FirstChanged) {
  if (Run.FromVersion11 || !Run.Complete()) return GameMatch::NotKnown;
  for (const RecordedFile &File : Run.Files)
    if (!Holds(S, File.RelativePath, File.After, FirstChanged)) return GameMatch::Changed;
  return GameMatch::AsLeft;
}

GameMatch MatchOriginal(const StoreSession &S, std::string &FirstChanged) {
  for (const ManifestEntry &Entry : S.Original.Entries)
    if (!Holds(S, Entry.RelativePath, Entry.State, FirstChanged)) return GameMatch::Changed;
  return GameMatch::AsLeft;
}
