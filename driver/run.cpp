// run.cpp - the run driver
#include "driver/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "carset/identify.h"
#include "state/globals.h"
#include "state/services.h"
#include "game/patch.h"
#include "graphics/convert.h"
#include "host/signals.h"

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

  // From here on an interrupt waits for a safe point: no game file is left half-written.
  HostCatchInterrupts();
  if (PatchData || PatchGameSettings) {
    const int Patched = PatchGameFiles(szFileName, szGame);
    HostEndIfInterrupted();
    if (Patched) {
      std::fprintf(stderr, "Data File(s) Patched!\n\n");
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
  if (NotAllPatched) EndWithUsage("VELMORA Failed to Patch all of the Game Files!\n\n");
  std::fprintf(stderr, "All Game Files Have Been Patched Successfully!\n\n");
  std::exit(0);
}
