// globals.cpp - process-wide run state
#include "report/globals.h"

// Holds the run's shared flags: the five patches start on, the modifiers and detected values at
// zero.
uint8_t PatchTyres = 1;
uint8_t PatchGameSettings = 1;
uint8_t PatchData = 1;
uint8_t PatchCars = 1;
uint8_t PatchHelmets = 1;
uint8_t FixGreens = 0;
uint8_t DryRun = 0;
uint8_t NoBackup = 0;

uint16_t CarSetVersion = 0;
uint8_t HasGameSettings = 0;
uint8_t HasTyres = 0;
int16_t Version = 0;
