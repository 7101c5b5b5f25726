// step_run.h - test support: one install run's context for calling its steps (the data patch,
// one picture) directly, its messages on the process's own standard streams
#pragma once

#include <optional>
#include <string>

#include "artwork/convert.h"
#include "carset/carset.h"
#include "commands/install_run.h"
#include "host/dir.h"
#include "host/spawn.h"
#include "driver/stream_reporter.h"

struct StepRun {
  CarSet Set;
  InstallOptions Options;
  BackupRun Backup;
  StreamReporter Report;
  std::optional<InstallRun> Run;

  // Reads the car set (Form, when non-zero, put in place of the form read) and starts a run on
  // Game with the converter found now.
  InstallRun &Start(const std::string &CarSetPath, const std::string &Game, int Form = -1) {
    ReadCarSet(CarSetPath, &Set);
    if (Form >= 0) Set.Form = static_cast<uint16_t>(Form);
    Backup = BackupRun{};
    Backup.Game = Game;
    Backup.NoBackup = Options.NoBackup;
    Backup.DryRun = Options.DryRun;
    Run.reset();
    Run.emplace(InstallRun{.Set = Set,
                           .szGame = Game,
                           .Options = Options,
                           .Backup = Backup,
                           .Report = Report,
                           .Converter = HostFindProgram("GP2JAM"),
                           .Convert = HostSpawnProgram});
    Run->JamPaths = LocateJams(Game);
    HostListDirectory(".", &Run->WorkNames);
    return *Run;
  }
};
