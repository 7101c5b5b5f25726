// services.cpp - usage, banner, existence test and the common could-not-open message
#include "report/services.h"

#include <cstdio>

#include "host/file.h"
#include "host/version.h"

void PrintUsage(std::FILE *Stream) {
  std::fprintf(Stream, "\nUsage:   VELMORA <Car Set> <GP2 directory> [Options]\n\n");
  std::fprintf(Stream, "         -D   No Car Set Data\n");
  std::fprintf(Stream, "         -C   No Cars\n");
  std::fprintf(Stream, "         -H   No Helmets\n");
  std::fprintf(Stream, "         -T   No Tyres\n");
  std::fprintf(Stream, "         -G   No Game Settings\n");
  std::fprintf(Stream, "         -F   Fix green palette entries\n");
  std::fprintf(Stream, "         -?   Help\n\n");
  std::fprintf(Stream, "Example: VELMORA 97CARSET.GP2 C:\\GAMES\\GP2 -G -F\n\n");
  std::fprintf(Stream,
               "GP2JAM patches the graphics files: gp2jam, built with VELMORA, is looked\n"
               "for in the working directory, then beside VELMORA. No DOS files are needed.\n\n");
  std::fprintf(Stream,
               "If you're running VELMORA from inside the GP2 directory, enter '.' for the\n"
               "GP2 path, '..' if running from a directory inside the GP2 directory etc...\n\n");
}

std::string BannerLines() {
  return std::string("VELMORA v1.60 4/5/97 - DOS Exporter for Quillon Car Set Files\n"
                     "Native build ") +
         VelmoraVersion + " for this system by the VELMORA developers - use at your own risk\n\n";
}

int FileExists(const std::string &szFileName, int DryRun) {
  if (!HostExists(szFileName)) return 0;
  // A dry run changes nothing, its permissions neither.
  if (!DryRun) HostMakeWritable(szFileName);
  return 1;
}

void ErrorCouldntOpenFile(Reporter &Report, const std::string &szFile) {
  Report.Say("Couldn't Open " + szFile + "!\n\n");
}
