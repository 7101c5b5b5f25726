// status.cpp - velmora --status: what is installed in a game directory, and whether it still is
#include "carset/text.h"
#include "commands/history.h"
#include "commands/store_common.h"

namespace {
// The line's end after "<game>: ...", by what the game files were compared with.
std::string MatchEnd(const StatusResult &Result) {
  const std::string Changed = TerminalText(Result.FirstChanged);
  if (!Result.Installed) {
    // Tested before Match, since without a kept copy GameStatus compares nothing and Match says
    // nothing about the files.
    if (!Result.HasOriginal) return " (VELMORA.BAK holds no copy to compare with)\n";
    return Result.Match == GameMatch::AsLeft
               ? ", every game file as velmora found it\n"
               : ", but " + Changed + " differs from the copy velmora kept\n";
  }
  // NotKnown leaves the switch so that the lines below can give the reason no comparison was
  // possible.
  switch (Result.Match) {
  case GameMatch::AsLeft:
    return ", every game file as that run left it\n";
  case GameMatch::Changed:
    return ", but " + Changed + " has changed since\n";
  case GameMatch::NotKnown:
    break;
  }
  if (Result.Newest.NoBackup) return " with --no-backup, which keeps no state to compare with\n";
  return Result.Newest.FromVersion11 ? ", by velmora 1.1, which kept no state to compare with\n"
                                     : ", a run that did not finish\n";
}
} // namespace

// Session holds the shared lock as well as the store, so it has to live until the game files are
// compared. Once the store is read, the status is 1 for a known change and 0 for anything else,
// NotKnown included.
StatusResult GameStatus(const StatusRequest &Request, Reporter &Report) {
  StatusResult Result;
  StoreSession Session;
  // The refusal has by then been said and put into Done with status 1.
  if (!ReadInstallationStore(Request.Game, Session, Report, Result.Done)) return Result;
  Result.HasOriginal = Session.HasOriginal;
  Result.Installed = !Session.Runs.empty() || Session.HasNote;
  if (NoBackupRunIsNewest(Session)) {
    Result.Newest = HistoryRunOf(Session.Note);
  } else if (Result.Installed) {
    // back() needs a recorded run: when Runs is empty, Installed rests on HasNote alone, and the
    // branch above must have taken that case.
    Result.Newest = HistoryRunOf(Session, Session.Runs.back());
    Result.Match = Result.Newest.Match;
    Result.FirstChanged = Result.Newest.FirstChanged;
  } else if (Session.HasOriginal) {
    Result.Match = MatchOriginal(Session, Result.FirstChanged);
  }
  // A script asks whether the game is still as velmora left it.
  Result.Done.Status = Result.Match == GameMatch::Changed;
  const std::string Shown = TerminalText(Request.Game);
  const HistoryRun &Run = Result.Newest;
  // A --no-backup run is shown without a number, as its note gives none; a recorded run numbered 3
  // adds " (run 3)".
  Report.Print(
      Result.Installed
          ? Shown + ": " + TerminalText(Run.CarSet) + ", installed at " + TerminalText(Run.Time) +
                (Run.NoBackup ? std::string() : " (run " + std::to_string(Run.Number) + ")") +
                MatchEnd(Result)
          : Shown + ": as before velmora" + MatchEnd(Result));
  return Result;
}
