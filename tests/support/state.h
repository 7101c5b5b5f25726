// state.h - test support: the process-wide run state as a fresh run starts with it
#pragma once

#include "backup/backup.h"
#include "report/globals.h"

inline void ResetRunState() {
  PatchTyres = PatchGameSettings = PatchData = PatchCars = PatchHelmets = 1;
  FixGreens = 0;
  CarSetVersion = 0;
  HasGameSettings = HasTyres = 0;
  Version = 0;
  DryRun = NoBackup = 0;
  ForgetBackupRun();
}
