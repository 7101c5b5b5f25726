// texts.h - test support: the program's own texts, typed in again for comparison
#pragma once

#include <string>

#include "host/version.h"
#include "support/run.h"

inline const std::string BannerText =
    "VELMORA v1.60 4/5/97 - DOS Exporter for Quillon Car Set Files\n"
    "Native build " +
    std::string(VelmoraVersion) +
    " for this system by the VELMORA developers - use at your own risk\n"
    "\n";

inline const std::string UsageText =
    "\nUsage:   VELMORA <Car Set> <GP2 directory> [Options]\n\n"
    "         -D   No Car Set Data\n"
    "         -C   No Cars\n"
    "         -H   No Helmets\n"
    "         -T   No Tyres\n"
    "         -G   No Game Settings\n"
    "         -F   Fix green palette entries\n"
    "         -?   Help\n\n"
#ifdef _WIN32
    "Example: VELMORA 97CARSET.GP2 C:\\GAMES\\GP2 -G -F\n\n"
#else
    "Example: VELMORA 97CARSET.GP2 ~/dosgames/GP2 -G -F\n\n"
#endif
    "GP2JAM patches the graphics files: gp2jam, built with VELMORA, is looked\n"
    "for in the working directory, then beside VELMORA. No DOS files are needed.\n\n"
    "If you're running VELMORA from inside the GP2 directory, enter '.' for the\n"
    "GP2 path, '..' if running from a directory inside the GP2 directory etc...\n\n";

// The start of the line that refuses a run without a converter, the folders looked in after it.
inline const std::string NoConverterText =
    OnWindows ? "No converter: put gp2jam.exe in the working directory, or beside velmora.exe "
                "(looked in ."
              : "No converter: put gp2jam in the working directory as GP2JAM, or beside "
                "velmora (looked in .";

inline const std::string SuccessVerdict = "All Game Files Have Been Patched Successfully!\n\n";
inline const std::string FailureVerdict = "VELMORA Failed to Patch all of the Game Files!\n\n";
// The line after a failed verdict once the run has changed something with backups on.
inline std::string RestoreHint(const std::string &Dir) {
  return "Run \"velmora --restore " + Dir + "\" to undo this run.\n\n";
}
// Said when an interrupt has stopped the run at a safe point.
inline const std::string InterruptedLine =
    "Interrupted: the game files are as they were, or as a finished run leaves them.\n";
