// backup.cpp - the install run's session with the store
#include "backup/backup.h"

#include <algorithm>

#include "backup/store_parts.h"
#include "host/file.h"
#include "host/path.h"

namespace {
int Say(Reporter &Report, const std::string &Message) {
  Report.Say(Message + "\n\n");
  return 0;
}
} // namespace

int OpenBackupRun(BackupRun &Run, Reporter &Report) {
  if (Run.Opened) return 1;
  // Without a store of its own to open, the run still holds the game's one lock: a --no-backup
  // run as a writer, a dry run as one that only looks.
  if (Run.NoBackup || Run.DryRun) {
    if (const HostError Error = GameLockOf(
            Run.Game, Run.DryRun ? HostLockKind::Shared : HostLockKind::Exclusive, Run.Session)) {
      Run.Refused = 1;
      return Say(Report, Error.Why);
    }
    return 1;
  }
  if (const HostError Error = OpenStore(Run.Game, true, Run.Session)) {
    Run.Refused = 1;
    return Say(Report, Error.Why);
  }
  Run.Opened = 1;
  for (const char *Name : {"GP2.EXE", "F1GSTATE.SAV"}) {
    const std::string Path = HostLocate(Run.Game, Name);
    Run.AccessBefore.emplace_back(RelativeTo(Run.Game, Path), HostAccessOf(Path));
  }
  return 1;
}

int BackUpFiles(BackupRun &Run, Reporter &Report, const std::string &szFileName,
                const std::vector<PlannedFile> &Files) {
  if (Files.empty()) return 1;
  // These files and those the run is going to write after them.
  const auto All = [&] {
    std::vector<PlannedFile> Planned = Files;
    for (const GameFileName &File : Run.Expected)
      Planned.push_back({File.Shown, File.Path, FileChange::Replaced, {}});
    return Planned;
  };
  // Without backups a link on the way is refused as it is with them, before the first write.
  if (Run.NoBackup) {
    if (Run.Refused) return 0;
    const HostError Error = CheckNoLink(Run.Game, All());
    if (Error) Run.Refused = 1;
    return Error ? Say(Report, Error.Why) : 1;
  }
  if (Run.DryRun) {
    const HostError Error = CheckRun(Run.Game, All());
    return Error ? Say(Report, Error.Why) : 1;
  }
  // Said once: every later file of the run stops on the same store.
  if (Run.Refused) return 0;
  if (!Run.Opened) {
    if (const HostError Error = OpenStore(Run.Game, true, Run.Session)) {
      Run.Refused = 1;
      // Another velmora at work is said as it is; a store that cannot take the copies stops
      // the first file's backup.
      if (Error.Kind == HostErrorKind::Busy) return Say(Report, Error.Why);
      return Say(Report, "Couldn't Back Up " + Files.front().Shown + "!\n" + Error.Why);
    }
    Run.Opened = 1;
  }
  std::vector<PlannedFile> Planned = Files;
  for (PlannedFile &File : Planned)
    for (const auto &[Relative, Access] : Run.AccessBefore)
      if (HostSameName(Relative, RelativeTo(Run.Game, File.Path))) File.Access = Access;
  if (!Run.Started)
    for (const GameFileName &File : Run.Expected)
      if (std::none_of(Planned.begin(), Planned.end(),
                       [&](const PlannedFile &P) { return P.Path == File.Path; }))
        Planned.push_back({File.Shown, File.Path, FileChange::Replaced, {}});
  if (const HostError Error = RecordRun(Run.Session, szFileName, Run.Options, Planned)) {
    Run.Refused = 1;
    return Say(Report, Error.Why);
  }
  Run.Started = 1;
  return 1;
}

int BackUpGameFiles(BackupRun &Run, Reporter &Report, const std::string &szFileName,
                    const std::string &szGame, const std::vector<GameFileName> &Files) {
  if (Run.Game.empty()) Run.Game = szGame;
  std::vector<PlannedFile> Planned;
  for (const GameFileName &File : Files)
    Planned.push_back({File.Shown, File.Path, FileChange::Replaced, {}});
  return BackUpFiles(Run, Report, szFileName, Planned);
}

void ExpectGameFiles(BackupRun &Run, const std::vector<GameFileName> &Files) {
  Run.Expected = Files;
}

int FinishBackupRun(BackupRun &Run, Reporter &Report, const std::vector<FileOutcome> &Done) {
  if (Run.NoBackup && !Run.DryRun) {
    std::vector<std::string> Changed;
    for (const FileOutcome &File : Done)
      if (File.Kind == FilePatched) Changed.push_back(RelativeTo(Run.Game, File.Shown));
    if (const HostError Error = NoteNoBackupRun(Run.Session, Run.CarSet, Changed))
      Say(Report, Error.Why);
    return 0;
  }
  if (!Run.Opened || Run.Session.Recording < 0) return 0;
  RunEnd End = RunEnd::Recorded;
  if (const HostError Error = CompleteRun(Run.Session, End)) Say(Report, Error.Why);
  Run.Started = End != RunEnd::NothingChanged;
  Run.NotCompleted = End == RunEnd::NotCompleted;
  return End == RunEnd::NothingChanged;
}
