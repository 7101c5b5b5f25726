// run.cpp - the run driver
#include "commands/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backup/backup.h"
#include "carset/identify.h"
#include "carset/layout.h"
#include "game/patch.h"
#include "artwork/convert.h"
#include "host/file.h"
#include "host/signals.h"
#include "host/spawn.h"
#include "host/store.h"
#include "report/globals.h"
#include "report/services.h"

void ScanOptions(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') continue;
    switch (argv[i][1]) {
    case 'D':
    case 'd':
      PatchData = 0;
      break;
    case 'C':
    case 'c':
      PatchCars = 0;
      break;
    case 'H':
    case 'h':
      PatchHelmets = 0;
      break;
    case 'T':
    case 't':
      PatchTyres = 0;
      break;
    case 'G':
    case 'g':
      PatchGameSettings = 0;
      break;
    case 'F':
    case 'f':
      FixGreens = 1;
      break;
    default:
      break;
    }
  }
}

// 1 when the run would hand a picture to the converter: a car set without tyres needs none for
// them.
static int CarSetHasTyres(const char *szFileName) {
  const FilePtr CarSet = HostOpen(szFileName, "rb");
  CarSetDirectory Directory;
  return CarSet && ReadCarSetDirectory(CarSet.get(), CarSetVersion, &Directory) &&
         Directory.HasTyres;
}

// The JAM files that the pictures of this run go into, kept with the first file the run writes.
static void ExpectJams(const char *szGame, int Tyres) {
  std::vector<GameFileName> Jams;
  for (int Index = 0; Index < BitmapCount; ++Index) {
    const bool Asked = Index < CarCount ? PatchCars : Index == HelmetIndex ? PatchHelmets : Tyres;
    if (Asked && HostIsRegularFile(JamPath(szGame, Index)))
      Jams.push_back({JamShown(szGame, Index), JamPath(szGame, Index)});
  }
  ExpectGameFiles(Jams);
}

// The pictures need the converter and a working directory that takes the temporary BMPs; said
// once, with the fix, before anything is written.
static int ConverterUsable() {
  if (HostFindProgram("GP2JAM").empty()) {
    const std::string Beside = HostProgramDirectory();
    std::fprintf(stderr,
                 "No converter: put gp2jam in the working directory as GP2JAM, or beside velmora "
                 "(looked in .%s%s)\n\n",
                 Beside.empty() ? "" : " and ", Beside.c_str());
    return 0;
  }
  if (!HostDirectoryTakesFiles(".")) {
    std::fprintf(stderr, "The working directory takes no new file, and the pictures go through "
                         "it: run velmora from a folder you can write to, or leave the pictures "
                         "out with -C -H -T\n\n");
    return 0;
  }
  return 1;
}

[[noreturn]] static void EndWithUsage(const char *szMessage) {
  std::fputs(szMessage, stderr);
  Usage();
  std::exit(1);
}

void RunVelmora(int argc, char **argv) {
  int NotAllPatched = 0;
  Banner();
  if (argc > 1 && std::strcmp(argv[1], "-?") == 0) EndWithUsage("");
  ScanOptions(argc, argv);
  if (!PatchData && !PatchCars && !PatchHelmets && !PatchTyres && !PatchGameSettings)
    EndWithUsage("Nothing To Do!\n");
  if (argc < 3) EndWithUsage("Command Line Argument(s) Missing!\n");
  const char *szFileName = argv[1];
  const char *szGame = argv[2];

  CarSetVersion = CheckAndGetCarSetVersion(szFileName);
  if (CarSetVersion == 0) EndWithUsage("Error Reading Car Set File!\n\n");

  const int Tyres = PatchTyres && CarSetHasTyres(szFileName);
  if ((PatchCars || PatchHelmets || Tyres) && !ConverterUsable()) std::exit(1);
  ExpectJams(szGame, Tyres);

  // From here on an interrupt waits for a safe point: no game file is left half-written.
  HostCatchInterrupts();
  if (PatchData || PatchGameSettings) {
    const int Patched = PatchGameFiles(szFileName, szGame);
    HostEndIfInterrupted();
    if (Patched) {
      if (!DryRun) std::fprintf(stderr, "Data File(s) Patched!\n\n");
    } else {
      std::fprintf(stderr, "Error Patching Data File(s)!\n\n");
      NotAllPatched = 1;
    }
  }
  if (PatchCars)
    for (int Index = 0; Index <= 13; ++Index) {
      HostEndIfInterrupted();
      if (!ConvertBitmap(Index, szFileName, szGame)) NotAllPatched = 1;
    }
  HostEndIfInterrupted();
  if (PatchHelmets && !ConvertBitmap(14, szFileName, szGame)) NotAllPatched = 1;
  if (PatchTyres) {
    // Only the data patch reads the car set's directory, and with it HasTyres.
    if (!PatchData && !PatchGameSettings) PatchGameFiles(szFileName, szGame);
    if (HasTyres)
      for (int Index = 15; Index <= 18; ++Index) {
        HostEndIfInterrupted();
        if (!ConvertBitmap(Index, szFileName, szGame)) NotAllPatched = 1;
      }
  }

  HostEndIfInterrupted();
  Banner();
  if (DryRun) {
    std::printf(NotAllPatched ? "The real run would not patch all of the game files: the reasons "
                                "are on standard error.\n"
                              : "The real run would patch all that is asked for.\n");
    std::exit(NotAllPatched);
  }
  if (NotAllPatched) {
    std::fputs("VELMORA Failed to Patch all of the Game Files!\n\n", stderr);
    if (BackupsMadeThisRun())
      std::fprintf(stderr, "Run \"velmora --restore %s\" to undo this run.\n\n", szGame);
    Usage();
    std::exit(1);
  }
  std::fprintf(stderr, "All Game Files Have Been Patched Successfully!\n\n");
  std::exit(0);
}
