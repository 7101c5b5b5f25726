// store_common.cpp - the store of an installation for the commands that only look, and refusals
#include "commands/store_common.h"

#include "carset/text.h"
#include "host/file.h"
#include "host/path.h"

int ReadInstallationStore(const std::string &Game, StoreSession &Session, Reporter &Report,
                          CommandResult &Done) {
  HostError Error =
      HostIsRegularFile(HostLocate(Game, "GP2.EXE"))
          ? GameLockOf(Game, HostLockKind::Shared, Session)
          : HostFail(HostErrorKind::NotFound, Game + " is not a GP2 installation (no GP2.EXE)");
  // Held with Session: no run writes while the game files are compared with the store.
  if (!Error) Error = ReadStore(Game, Session);
  if (Error) SayRefusal(Report, Error, Done);
  return !Error;
}

HistoryRun HistoryRunOf(const StoreSession &Session, const RunRecord &Run) {
  HistoryRun Out;
  Out.Number = Run.Number;
  Out.Time = Run.Time;
  Out.CarSet = Run.CarSet;
  Out.Options = Run.Options;
  for (const RecordedFile &File : Run.Files)
    Out.Files.push_back(File.RelativePath);
  Out.Match = MatchRun(Session, Run, Out.FirstChanged);
  Out.FromVersion11 = Run.FromVersion11;
  return Out;
}

HistoryRun HistoryRunOf(const NoBackupNote &Note) {
  HistoryRun Out;
  Out.Time = Note.Time;
  Out.CarSet = Note.CarSet;
  Out.Options = "--no-backup";
  Out.NoBackup = true;
  return Out;
}

void SayRefusal(Reporter &Report, const HostError &Refusal, CommandResult &Done) {
  Report.Say("velmora: " + TerminalText(Refusal.Why) + "\n");
  Done.Refusal = Refusal;
  Done.Status = 1;
}
