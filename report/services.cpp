// services.cpp - usage, banner, existence test and the common could-not-open message
#include "report/services.h"

#include <cstdio>

#include "host/file.h"
#include "host/version.h"

namespace {
// The usage text, written line group by line group. The example names a game directory as this
// system writes one.
constexpr const char *UsageParts[] = {
    "\nUsage:   VELMORA <Car Set> <GP2 directory> [Options]\n\n",
    "         -D   No Car Set Data\n",
    "         -C   No Cars\n",
    "         -H   No Helmets\n",
    "         -T   No Tyres\n",
    "         -G   No Game Settings\n",
    "         -F   Fix green palette entries\n",
    "         -?   Help\n\n",
#ifdef _WIN32
    "Example: VELMORA 97CARSET.GP2 C:\\GAMES\\GP2 -G -F\n\n",
#else
    "Example: VELMORA 97CARSET.GP2 ~/dosgames/GP2 -G -F\n\n",
#endif
    "GP2JAM patches the graphics files: gp2jam, built with VELMORA, is looked\n"
    "for in the working directory, then beside VELMORA. No DOS files are needed.\n\n",
    "If you're running VELMORA from inside the GP2 directory, enter '.' for the\n"
    "GP2 path, '..' if running from a directory inside the GP2 directory etc...\n\n",
};
} // namespace

std::string UsageLines() {
  std::string Text;
  for (const char *Part : UsageParts)
    Text += Part;
  return Text;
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
