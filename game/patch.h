// patch.h - the data patch: team, driver and settings data into GP2.EXE and F1GSTATE.SAV,
// planned as runs of bytes before anything is written
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "carset/carset.h"
#include "game/writes.h"
#include "report/report.h"

// Returned when the game version is not recognised: the run ends with the usage.
inline constexpr int PatchVersionUnknown = -1;
// No save file is larger; the real one is under 20 KB. It is read whole, for its trailer.
inline constexpr int64_t SaveFileLimit = 1 << 20;

// The game files of a data patch: GP2.EXE and, when it is there and whole, F1GSTATE.SAV.
struct DataFiles {
  int16_t Version = 0;
  GameFile Exe, Save;
  int HasSave = 0;
};

// Detects the version of szGame's GP2.EXE and opens it for update (a dry run: for reading, when
// the real run could write it), then the save file, read whole, as the patch is to use them.
// 1 when GP2.EXE is open, 0 after "Couldn't Open", PatchVersionUnknown after the detection's
// message. A save file that is missing, fails its trailer, is too short or does not open is
// said and left out.
int OpenDataFiles(const std::string &szGame, int DryRun, Reporter &Report, DataFiles &Files);
// The same over files in memory, for a patch that is only planned: Exe and Save (null: none)
// are the files' bytes, named as in szGame, kept by the caller as long as Files is used.
int DataFilesFromBytes(const std::string &szGame, const std::vector<uint8_t> &Exe,
                       const std::vector<uint8_t> *Save, Reporter &Report, DataFiles &Files);

// What the data patch writes into one game file: runs of bytes in file order, each with the
// bytes there now; the save file's renewed trailer is one of them. Error (an errno value) when
// the runs could not be read, and then nothing of the file is to be written.
struct GameFilePlan {
  std::string Shown, Path;
  std::vector<GameByteRun> Runs;
  int Error = 0;
};
struct DataPatch {
  int Result = 0;                  // 0 when a step failed; what it gathered is still written
  std::vector<GameFilePlan> Files; // GP2.EXE, then F1GSTATE.SAV when it is patched
};
// 1 when the plan of File changes a byte.
int PlanChanges(const GameFilePlan &File);

// Plans the patch of Files from the car set as the options ask. 0 after "<car set> - File is
// Damaged!" when the car set lacks what is to be patched; nothing is planned then.
int PlanDataPatch(const CarSet &Set, const InstallOptions &Options, DataFiles &Files,
                  Reporter &Report, DataPatch &Patch);
// A dry run's report of the plan on standard output: the bytes that would change in each file,
// then the values, old -> new.
void ReportDataPatch(const DataFiles &Files, const DataPatch &Patch, Reporter &Report);
// Writes the plan into the open files and closes them; after a failure says so and puts back
// what was written. 1 when all of it went in.
int ApplyDataPatch(DataFiles &Files, const DataPatch &Patch, Reporter &Report);

// What the data steps work on: the game files (SAVFile null when there is none) and the car
// set's data sections, found whole inside it.
struct PatchContext {
  GameFile *EXEFile = nullptr;
  GameFile *SAVFile = nullptr;
  const uint8_t *Sections = nullptr;
  int16_t Version = 0;
  int FixGreens = 0;
};

// Sections 1-9: team records, power, failure, nose cones, colours, pit positions.
int PatchTeamData(const PatchContext &Context);
// Sections 10-19: car numbers and their flags, driver records and values. 0 when a byte that
// a top-bit flag changes cannot be read.
int PatchDriverData(const PatchContext &Context);
// Where settings entry n's bytes (its SettingBytes) go in GP2.EXE: Count places, each Count
// bytes from byte From of the entry's bytes. None for the save file's byte.
struct SettingPlace {
  int32_t Offset = 0;
  int From = 0, Count = 0;
};
struct SettingPlaces {
  int Count = 0;
  SettingPlace At[2];
};
SettingPlaces ExeSettingPlaces(int16_t Version, int n);
// The game settings block: into GP2.EXE when EXEFile is non-zero, else its one byte into the
// save file.
void HandleGameSettings(GameFile &GameFile, int16_t Version, const uint8_t *Block, int EXEFile);
