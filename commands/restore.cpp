// restore.cpp - velmora --restore <GP2 directory> and --restore-original <GP2 directory>: the
// game files put back from VELMORA.BAK, every copy checked before the first is written
#include "commands/restore.h"

#include <cstdio>
#include <string>

#include "backup/backup.h"
#include "host/path.h"
#include "host/signals.h"

static int Restore(const CommandArguments &Arguments, const char *Snapshot) {
  const std::string &szGame = Arguments.Operands[0];
  const std::string Folder = SnapshotFolder(szGame, Snapshot);
  Manifest Kept;
  if (!ReadManifest(Folder, Kept) || Kept.Entries.empty()) {
    std::fprintf(stderr, "velmora: no backup to put back in %s (it has no %s)\n", szGame.c_str(),
                 PathUnder(BackupFolderName, std::string(Snapshot) + "/" + ManifestName).c_str());
    return 1;
  }
  std::string Reason;
  if (!VerifySnapshot(Folder, Kept.Entries, Reason)) {
    std::fprintf(stderr, "velmora: nothing restored: %s\n", Reason.c_str());
    return 1;
  }
  // An interrupt waits until every file is in place: none is left half restored.
  HostCatchInterrupts();
  const int Restored = RestoreSnapshot(Folder, szGame, Kept.Entries, Reason);
  HostEndIfInterrupted();
  if (!Restored) {
    std::fprintf(stderr, "velmora: not restored: %s\n", Reason.c_str());
    return 1;
  }
  for (const ManifestEntry &Entry : Kept.Entries)
    std::printf("%s restored\n", PathUnder(szGame, Entry.RelativePath).c_str());
  if (Kept.CarSet.empty())
    std::printf("%zu files as they were before velmora first changed them\n", Kept.Entries.size());
  else
    std::printf("%zu files as they were before the run of %s at %s\n", Kept.Entries.size(),
                Kept.CarSet.c_str(), Kept.Time.c_str());
  return 0;
}

int CommandRestore(const CommandArguments &Arguments) {
  return Restore(Arguments, "LAST");
}

int CommandRestoreOriginal(const CommandArguments &Arguments) {
  return Restore(Arguments, "ORIGINAL");
}
