// history.cpp - velmora --history: the journal of runs, newest first
#include "commands/history.h"

#include "carset/text.h"
#include "commands/store_common.h"

namespace {
// Whether the game files are still as Run left them, in words.
std::string MatchWords(const HistoryRun &Run) {
  if (Run.Match == GameMatch::AsLeft) return "the game files are as it left them";
  if (Run.Match == GameMatch::Changed) return "changed since: " + TerminalText(Run.FirstChanged);
  return Run.FromVersion11 ? "not known (recorded by velmora 1.1)"
                           : "not known (the run did not finish)";
}
} // namespace

HistoryResult History(const HistoryRequest &Request, Reporter &Report) {
  HistoryResult Result;
  StoreSession Session;
  if (!ReadInstallationStore(Request.Game, Session, Report, Result.Done)) return Result;
  Result.HasOriginal = Session.HasOriginal;
  // The noted --no-backup run at its place in time among the recorded ones.
  bool Noted = !Session.HasNote;
  for (auto Run = Session.Runs.rbegin(); Run != Session.Runs.rend(); ++Run) {
    if (!Noted && Session.Note.Time >= Run->Time) {
      Result.Runs.push_back(HistoryRunOf(Session.Note));
      Noted = true;
    }
    Result.Runs.push_back(HistoryRunOf(Session, *Run));
  }
  if (!Noted) Result.Runs.push_back(HistoryRunOf(Session.Note));
  if (Result.Runs.empty())
    Report.Print("No run of velmora is recorded in " + TerminalText(Request.Game) + ".\n");
  for (const HistoryRun &Run : Result.Runs)
    if (Run.NoBackup)
      Report.Print("-  " + TerminalText(Run.Time) + "  " + TerminalText(Run.CarSet) +
                   "  with --no-backup: no record, --restore does not undo it\n");
    else
      Report.Print(std::to_string(Run.Number) + "  " + TerminalText(Run.Time) + "  " +
                   TerminalText(Run.CarSet) + "  " + std::to_string(Run.Files.size()) + " file" +
                   (Run.Files.size() == 1 ? "" : "s") + " changed  " + MatchWords(Run) + "\n");
  return Result;
}
