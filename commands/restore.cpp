// restore.cpp - velmora --restore and --restore-original: the game files put back from
// VELMORA.BAK, every file checked before the first is written
#include "commands/restore.h"

#include <vector>

#include "backup/store.h"
#include "carset/text.h"
#include "commands/store_common.h"

namespace {
int StopAsked(const RestoreRequest &Request, RestoreResult &Result) {
  if (Request.Cancelled && Request.Cancelled()) {
    Result.Interrupted = 1;
    Result.Done.Status = 1;
  }
  return Result.Interrupted;
}
} // namespace

RestoreResult Restore(const RestoreRequest &Request, Reporter &Report) {
  RestoreResult Result;
  StoreSession Session;
  if (const HostError Error = OpenStore(Request.Game, false, Session)) {
    SayRefusal(Report, Error, Result.Done);
    return Result;
  }
  if (StopAsked(Request, Result)) return Result;
  RunRecord Undone;
  std::vector<std::string> Restored;
  const HostError Error = Request.Original ? RestoreOriginal(Session, Restored)
                                           : UndoNewestRun(Session, Undone, Restored);
  for (const std::string &Path : Restored)
    Result.Done.Files.push_back({Path, FilePatched});
  Result.CarSet = Undone.CarSet;
  Result.Time = Undone.Time;
  Result.RunsBefore = Session.Runs.size();
  // Every file is in place; the front end ends as interrupted.
  if (StopAsked(Request, Result)) {
    Result.Done.Refusal = Error;
    return Result;
  }
  if (Error) {
    SayRefusal(Report, Error, Result.Done);
    return Result;
  }
  for (const FileOutcome &File : Result.Done.Files) {
    Report.Print(TerminalText(File.Shown) + " restored\n");
    Report.File(File);
  }
  const std::string Count = std::to_string(Restored.size());
  if (Request.Original) {
    if (!Session.HasNote) {
      Report.Print(Count + " files as they were before velmora first changed them\n");
      return Result;
    }
    // A --no-backup run changed these before ORIGINAL held them: what it holds of them, if
    // anything, is as such a run left them.
    std::string Unkept;
    for (const std::string &File : Session.Note.Unkept)
      Unkept += (Unkept.empty() ? "" : ", ") + TerminalText(File);
    Report.Print(Count + " files as velmora first kept them; " + Unkept +
                 " were changed with --no-backup (the newest such run: " +
                 TerminalText(Session.Note.CarSet) + " at " + TerminalText(Session.Note.Time) +
                 ") before velmora kept them, and are not as before velmora\n");
    return Result;
  }
  Report.Print(Count + " files as they were before the run of " + TerminalText(Undone.CarSet) +
               " at " + TerminalText(Undone.Time) + "\n");
  if (Session.Runs.empty())
    Report.Print("No run is recorded before it.\n");
  else
    Report.Print(std::to_string(Session.Runs.size()) +
                 " runs are recorded before it: --restore again undoes the one before.\n");
  return Result;
}
