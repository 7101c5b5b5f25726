// history.cpp - velmora --history: the journal of runs, newest first
#include "commands/history.h"

#include <cstdio>
#include <string>

#include "backup/store.h"
#include "carset/text.h"

// Whether the game files are still as Run left them, in words.
std::string MatchWords(const StoreSession &Session, const RunRecord &Run) {
  std::string Changed;
  switch (MatchRun(Session, Run, Changed)) {
  case GameMatch::AsLeft:
    return "the game files are as it left them";
  case GameMatch::Changed:
    return "changed since: " + TerminalText(Changed);
  case GameMatch::NotKnown:
    break;
  }
  return Run.FromVersion11 ? "not known (recorded by velmora 1.1)"
                           : "not known (the run did not finish)";
}

int CommandHistory(const CommandArguments &Arguments) {
  const std::string &Game = Arguments.Operands[0];
  std::string Message;
  StoreSession Session;
  if (!ReadStore(Game, Session, Message)) {
    std::fprintf(stderr, "velmora: %s\n", Message.c_str());
    return 1;
  }
  if (Session.Runs.empty()) {
    std::printf("No run of velmora is recorded in %s.\n", TerminalText(Game).c_str());
    return 0;
  }
  for (auto Run = Session.Runs.rbegin(); Run != Session.Runs.rend(); ++Run)
    std::printf("%d  %s  %s  %zu file%s changed  %s\n", Run->Number,
                TerminalText(Run->Time).c_str(), TerminalText(Run->CarSet).c_str(),
                Run->Files.size(), Run->Files.size() == 1 ? "" : "s",
                MatchWords(Session, *Run).c_str());
  return 0;
}
