// globals.h - process-wide run state: the option flags and what was detected
#pragma once

#include <cstdint>

// Option flags, fixed once the command line is scanned.
extern uint8_t PatchTyres;
extern uint8_t PatchGameSettings;
extern uint8_t PatchData;
extern uint8_t PatchCars;
extern uint8_t PatchHelmets;
extern uint8_t FixGreens;
// Run modifiers given as long options: check and report only; keep no backup.
extern uint8_t DryRun;
extern uint8_t NoBackup;

// 0 not usable, 120 or 160: the form of the car set, set before any patch.
extern uint16_t CarSetVersion;
// Read from the car set's directory by the first call of the data patch.
extern uint8_t HasGameSettings;
extern uint8_t HasTyres;
// Game version index 0-6 (UK, IT, ES, NE, FR, US, DE), set by the data patch.
extern int16_t Version;
