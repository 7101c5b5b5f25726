// status.cpp - velmora --status: what is installed in a game directory, and whether it still is
#include "commands/history.h"

#include <cstdio>
#include <string>

#include "backup/store.h"
#include "carset/text.h"

int CommandStatus(const CommandArguments &Arguments) {
  const std::string &Game = Arguments.Operands[0];
  std::string Message;
  StoreSession Session;
  if (!ReadStore(Game, Session, Message)) {
    std::fprintf(stderr, "velmora: %s\n", Message.c_str());
    return 1;
  }
  const std::string Shown = TerminalText(Game);
  std::string Changed;
  if (Session.Runs.empty()) {
    std::printf("%s: as before velmora", Shown.c_str());
    if (!Session.HasOriginal) {
      std::printf(" (VELMORA.BAK holds no copy to compare with)\n");
      return 0;
    }
    if (MatchOriginal(Session, Changed) == GameMatch::AsLeft)
      std::printf(", every game file as velmora found it\n");
    else
      std::printf(", but %s differs from the copy velmora kept\n", TerminalText(Changed).c_str());
    return 0;
  }
  const RunRecord &Run = Session.Runs.back();
  std::printf("%s: %s, installed at %s (run %d)", Shown.c_str(), TerminalText(Run.CarSet).c_str(),
              TerminalText(Run.Time).c_str(), Run.Number);
  switch (MatchRun(Session, Run, Changed)) {
  case GameMatch::AsLeft:
    std::printf(", every game file as that run left it\n");
    break;
  case GameMatch::Changed:
    std::printf(", but %s has changed since\n", TerminalText(Changed).c_str());
    break;
  case GameMatch::NotKnown:
    std::printf(Run.FromVersion11 ? ", by velmora 1.1, which kept no state to compare with\n"
                                  : ", a run that did not finish\n");
    break;
  }
  return 0;
}
