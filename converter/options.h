// options.h - the command line of gp2jam
#pragma once

#include <string>

enum class Gp2JamAction { Help, Version, BmpIntoJam, JamIntoBmp };

struct Gp2JamArgs {
  Gp2JamAction Action = Gp2JamAction::Help;
  std::string Bmp; // for JamIntoBmp: as given, or <NAME>.BMP after the JAM's base name
  std::string Jam;
  int Yes = 0;    // -Y: an existing picture may be replaced
  int Dither = 0; // -D: error diffusion where a colour is mapped
};

// Options start with "-" or "/", their letters in either case: -B<file>, -J<file> (the name
// straight after the letter), -Y, -D, -? and -H, and --help and --version. The direction is that of
// whichever of -B and -J comes first. 0 with Reason on a bad command line.
int ParseGp2JamArgs(int Argc, const char *const *Argv, Gp2JamArgs &Out, std::string &Reason);

// <NAME>.BMP, NAME being the base name of JamPath without its extension.
std::string DefaultBmpName(const std::string &JamPath);
