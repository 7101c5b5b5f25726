// options.cpp - the command line of gp2jam
#include "converter/options.h"

#include "host/path.h"

// Turns the arguments into one action with its file names, in a single pass that notes what was
// given, followed by a choice between the actions. Out is assigned at the very end, so a refused
// command line leaves it alone. Help wins over the version, and both win over a missing JAM, but a
// malformed argument is refused first wherever it stands.
int ParseGp2JamArgs(int Argc, const char *const *Argv, Gp2JamArgs &Out, std::string &Reason) {
  Gp2JamArgs Args;
  int HaveBmp = 0, HaveJam = 0, BmpFirst = 0, Help = 0, Version = 0;
  for (int i = 1; i < Argc; ++i) {
    const std::string Arg = Argv[i];
    if (Arg == "--version") {
      Version = 1;
      continue;
    }
    if (Arg == "--help") {
      Help = 1;
      continue;
    }
    if (Arg.size() < 2 || (Arg[0] != '-' && Arg[0] != '/')) {
      Reason = "unexpected argument \"" + Arg + "\"";
      return 0;
    }
    const char Letter = HostUpperCase(Arg[1]);
    const std::string Name = Arg.substr(2);
    if (Letter == '?' || Letter == 'H') {
      Help = 1;
    } else if (Letter == 'Y' && Name.empty()) {
      Args.Yes = 1;
    } else if (Letter == 'D' && Name.empty()) {
      Args.Dither = 1;
    } else if (Letter == 'B' || Letter == 'J') {
      int &Have = Letter == 'B' ? HaveBmp : HaveJam;
      if (Name.empty()) {
        Reason = std::string("the file name must follow ") + Arg + " straight after the letter";
        return 0;
      }
      if (Have) {
        Reason = std::string(Arg, 0, 2) + " given twice";
        return 0;
      }
      Have = 1;
      if (Letter == 'B') {
        // True only if no -J came earlier: "-Ba.BMP -Jb.JAM" writes into the JAM, the reverse
        // order writes the picture out.
        BmpFirst = !HaveJam;
        Args.Bmp = Name;
      } else {
        Args.Jam = Name;
      }
    } else {
      Reason = "unknown option \"" + Arg + "\"";
      return 0;
    }
  }
  if (Help) {
    Args.Action = Gp2JamAction::Help;
  } else if (Version) {
    Args.Action = Gp2JamAction::Version;
  } else if (!HaveJam) {
    Reason = "no JAM file given (-J<file>.JAM)";
    return 0;
  } else if (BmpFirst) {
    Args.Action = Gp2JamAction::BmpIntoJam;
  } else {
    Args.Action = Gp2JamAction::JamIntoBmp;
    if (!HaveBmp) Args.Bmp = DefaultBmpName(Args.Jam);
  }
  Out = Args;
  return 1;
}

std::string DefaultBmpName(const std::string &JamPath) {
  std::string Name = HostBaseName(JamPath);
  const size_t Dot = Name.rfind('.');
  // A dot in first place is kept as part of the name: "car.JAM" gives "car.BMP", but ".JAM" gives
  // ".JAM.BMP".
  if (Dot != std::string::npos && Dot > 0) Name.erase(Dot);
  return Name + ".BMP";
}
