// store_common.h - what the store's commands share: the store of an installation read for a
// command that only looks, a run as a record, and a refusal said as the command line says it
#pragma once

#include <string>

#include "backup/store.h"
#include "commands/history.h"
#include "commands/result.h"
#include "report/report.h"

// The store of Game, read under the lock taken shared and held with Session, for a command that
// only looks: 1 when read;
// otherwise 0 after SayRefusal, NotFound ("<Game> is not a GP2 installation (no GP2.EXE)")
// when Game is no folder holding GP2.EXE, and then nothing is read.
int ReadInstallationStore(const std::string &Game, StoreSession &Session, Reporter &Report,
                          CommandResult &Done);
// Run as a record, its match with the game files worked out.
HistoryRun HistoryRunOf(const StoreSession &Session, const RunRecord &Run);
// The noted --no-backup run as a record: no files, Match NotKnown.
HistoryRun HistoryRunOf(const NoBackupNote &Note);
// Says the refusal ("velmora: <why>", a line for standard error) and puts it into Done with
// status 1.
void SayRefusal(Reporter &Report, const HostError &Refusal, CommandResult &Done);
