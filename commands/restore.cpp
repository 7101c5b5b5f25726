// restore.cpp - velmora --restore <GP2 directory> and --restore-original <GP2 directory>: the
// game files put back from VELMORA.BAK, every file checked before the first is written
#include "commands/restore.h"

#include <cstdio>
#include <string>
#include <vector>

#include "backup/store.h"
#include "carset/text.h"
#include "host/signals.h"

static int Refused(const std::string &Message) {
  std::fprintf(stderr, "velmora: %s\n", TerminalText(Message).c_str());
  return 1;
}

static void SayRestored(const std::vector<std::string> &Restored) {
  for (const std::string &Path : Restored)
    std::printf("%s restored\n", TerminalText(Path).c_str());
}

int CommandRestore(const CommandArguments &Arguments) {
  const std::string &Game = Arguments.Operands[0];
  std::string Message;
  StoreSession Session;
  if (!OpenStore(Game, false, Session, Message)) return Refused(Message);
  RunRecord Undone;
  std::vector<std::string> Restored;
  bool NoRunLeft = false;
  // An interrupt waits until every file is in place: none is left half restored.
  HostCatchInterrupts();
  const int Done = UndoNewestRun(Session, Undone, Restored, NoRunLeft, Message);
  // Every file is in place; the command line ends the process as interrupted.
  if (HostInterrupted()) return 1;
  if (!Done) return Refused(Message);
  SayRestored(Restored);
  std::printf("%zu files as they were before the run of %s at %s\n", Restored.size(),
              TerminalText(Undone.CarSet).c_str(), TerminalText(Undone.Time).c_str());
  if (Session.Runs.empty())
    std::printf("No run is recorded before it.\n");
  else
    std::printf("%zu runs are recorded before it: --restore again undoes the one before.\n",
                Session.Runs.size());
  return 0;
}

int CommandRestoreOriginal(const CommandArguments &Arguments) {
  const std::string &Game = Arguments.Operands[0];
  std::string Message;
  StoreSession Session;
  if (!OpenStore(Game, false, Session, Message)) return Refused(Message);
  std::vector<std::string> Restored;
  bool NoOriginal = false;
  HostCatchInterrupts();
  const int Done = RestoreOriginal(Session, Restored, NoOriginal, Message);
  // Every file is in place; the command line ends the process as interrupted.
  if (HostInterrupted()) return 1;
  if (!Done) return Refused(Message);
  SayRestored(Restored);
  std::printf("%zu files as they were before velmora first changed them\n", Restored.size());
  return 0;
}
