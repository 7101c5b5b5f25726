// restore.cpp - velmora --restore <GP2 directory> and --restore-original <GP2 directory>: the
// game files put back from VELMORA.BAK, every file checked before the first is written
#include "commands/restore.h"

#include <cstdio>
#include <string>
#include <vector>

#include "backup/store.h"
#include "host/signals.h"

// The one operand of a command that takes the GP2 directory; 0 after the usage line.
int GameOperand(int argc, char **argv, const char *Command, std::string &Game) {
  int Operands = 0;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-' || argv[i][1] != '-') {
      if (Operands++ == 0) Game = argv[i];
    }
  if (Operands == 1) return 1;
  std::fprintf(stderr,
               "velmora: %s takes the GP2 directory, and only that: velmora %s <GP2 directory>\n",
               Command, Command);
  return 0;
}

static int Refused(const std::string &Message) {
  std::fprintf(stderr, "velmora: %s\n", PrintableText(Message).c_str());
  return 1;
}

static void SayRestored(const std::vector<std::string> &Restored) {
  for (const std::string &Path : Restored)
    std::printf("%s restored\n", PrintableText(Path).c_str());
}

int CommandRestore(int argc, char **argv) {
  std::string Game, Message;
  if (!GameOperand(argc, argv, "--restore", Game)) return 1;
  StoreSession Session;
  if (!OpenStore(Game, false, Session, Message)) return Refused(Message);
  RunRecord Undone;
  std::vector<std::string> Restored;
  bool NoRunLeft = false;
  // An interrupt waits until every file is in place: none is left half restored.
  HostCatchInterrupts();
  const int Done = UndoNewestRun(Session, Undone, Restored, NoRunLeft, Message);
  HostEndIfInterrupted();
  if (!Done) return Refused(Message);
  SayRestored(Restored);
  std::printf("%zu files as they were before the run of %s at %s\n", Restored.size(),
              PrintableText(Undone.CarSet).c_str(), PrintableText(Undone.Time).c_str());
  if (Session.Runs.empty())
    std::printf("No run is recorded before it.\n");
  else
    std::printf("%zu runs are recorded before it: --restore again undoes the one before.\n",
                Session.Runs.size());
  return 0;
}

int CommandRestoreOriginal(int argc, char **argv) {
  std::string Game, Message;
  if (!GameOperand(argc, argv, "--restore-original", Game)) return 1;
  StoreSession Session;
  if (!OpenStore(Game, false, Session, Message)) return Refused(Message);
  std::vector<std::string> Restored;
  bool NoOriginal = false;
  HostCatchInterrupts();
  const int Done = RestoreOriginal(Session, Restored, NoOriginal, Message);
  HostEndIfInterrupted();
  if (!Done) return Refused(Message);
  SayRestored(Restored);
  std::printf("%zu files as they were before velmora first changed them\n", Restored.size());
  return 0;
}
