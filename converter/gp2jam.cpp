// gp2jam.cpp - the converter: a BMP's artwork into a GP2 JAM file, and a JAM's artwork out as a BMP
#include "converter/gp2jam.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "converter/bmp_into_jam.h"
#include "converter/bmp_write.h"
#include "converter/jam_file.h"
#include "converter/jam_to_bmp.h"
#include "converter/options.h"
#include "host/file.h"
#include "host/path.h"
#include "host/replace.h"
#include "host/version.h"
#include "picture/file_io.h"
#include "picture/import.h"

// Runs the converter in both directions, from the command line to the written file. Gp2JamMain
// picks a runner, which reads and checks the JAM, converts in memory and replaces the output file
// after the conversion has succeeded. ConvertBmpIntoJam moves the JAM's bytes into File and moves
// them back through EncodeJamInPlace, so JamBytes is empty in between and a return added there
// would lose them. ConvertError tells the runner which of the two files to name in its message.
int ConvertBmpIntoJam(std::vector<uint8_t> &JamBytes, std::vector<uint8_t> BmpBytes,
                      ConvertError &Error, PictureMapping *Mapping, int Dither) {
  // The JAM is worked on in place and the picture file let go once read: at most the JAM and two
  // copies of the picture are held at a time (three when dithering, which may need the plain
  // mapping after all).
  Jam File;
  if (!ParseJamInPlace(JamBytes, File, Error.Reason)) {
    Error.InJam = 1;
    return 0;
  }
  ImportOptions Options;
  Options.Dither = Dither;
  // Textures without local tables set no limit, since their canvas pixels are global palette
  // indices already.
  for (const JamTexture &T : File.Textures)
    if (T.Q > 0) Options.Limits.push_back({T.X, T.Y, T.Width, T.Height});
  std::vector<uint8_t> Pixels;
  PictureMapping Mapped;
  // The JAM has parsed, so failures from here on are blamed on the picture.
  Error.InJam = 0;
  int Written = ImportPicture(BmpBytes.data(), BmpBytes.size(), File.Height, Pixels, Mapped,
                              Error.Reason, Options);
  // The file's bytes are kept when dithering, because the second import below reads them again.
  // Swapping with an empty vector releases the memory, which clear() need not do.
  if (!Dither) std::vector<uint8_t>().swap(BmpBytes);
  if (Written) Written = WriteBmpIntoJam(File, Pixels, Error.Reason);
  // A failed WriteBmpIntoJam leaves File untouched, so the second attempt starts from the same
  // JAM.
  if (!Written && Dither && Mapped.Dithered) {
    // Overlapping textures may need other values for the dithered colours than for the plain
    // ones: then the plain mapping, and why.
    const std::string Why = Error.Reason;
    Options.Dither = 0;
    Written = ImportPicture(BmpBytes.data(), BmpBytes.size(), File.Height, Pixels, Mapped,
                            Error.Reason, Options) &&
              WriteBmpIntoJam(File, Pixels, Error.Reason);
    // Here Reason accompanies a success: it is a notice that the runner prints, not an error.
    if (Written) Error.Reason = "not dithered: " + Why;
  }
  // Unchanged on failure, so encrypted back as it was.
  EncodeJamInPlace(File, JamBytes);
  // Copied on success alone, so a failed call leaves the caller's Mapping as it was.
  if (Written && Mapping) *Mapping = Mapped;
  return Written;
}

int ConvertJamIntoBmp(std::vector<uint8_t> JamBytes, std::vector<uint8_t> &BmpBytes,
                      std::string &Reason, int AsPng) {
  Jam File;
  if (!ParseJamInPlace(JamBytes, File, Reason)) return 0;
  BmpBytes = AsPng ? EncodeGamePng(File.Height, JamPixels(File))
                   : EncodeGameBmp(File.Height, JamPixels(File));
  // A BMP holds at least its headers and colour table, so an empty result can come only from the
  // PNG encoder.
  if (!BmpBytes.empty()) return 1;
  Reason = "the PNG could not be made";
  return 0;
}

static const char UsageText[] =
    "gp2jam - writes artwork into GP2 JAM files and reads it out again\n"
    "\n"
    "  gp2jam -B<file>.BMP -J<file>.JAM [-Y] [-D]  write the picture's artwork into the JAM\n"
    "  gp2jam -J<file>.JAM [-B<file>.BMP] [-Y]     write the JAM's artwork out as a BMP, or as\n"
    "                                              a PNG when the name ends in .png (by default\n"
    "                                              <NAME>.BMP in this directory)\n"
    "  gp2jam -? | -H | --help                     this help\n"
    "  gp2jam --version                            the version number\n"
    "\n"
    "  -D   dither: spread the error of each pixel mapped to the palette over its neighbours,\n"
    "       within the colours each texture of the JAM holds\n"
    "  -Y   yes: replace a picture that exists (written in, -Y changes nothing)\n"
    "\n"
    "Whichever of -B and -J comes first sets the direction. The picture written in is a BMP\n"
    "or a PNG, 256 pixels wide and as high as the JAM's canvas; one that is not an 8-bit BMP\n"
    "in the game palette is mapped to the nearest palette colours, with a report. Only a\n"
    "regular file is written, never a link, a device or a FIFO. Options take \"-\" or \"/\"\n"
    "and either case.\n";

// Returns the program's failure status, so that a runner can report and leave in one statement.
static int Fail(const std::string &File, const std::string &Reason) {
  std::fprintf(stderr, "gp2jam: %s: %s\n", File.c_str(), Reason.c_str());
  return 1;
}

// A missing file is acceptable only with Create: a picture may be new, but the JAM written into
// must exist already.
std::string OutputRefusal(HostPathKind Kind, int Create) {
  if (Kind == HostPathKind::Regular || (Create && Kind == HostPathKind::Missing)) return "";
  return std::string("cannot write: it is ") + HostPathKindName(Kind) +
         "; gp2jam writes only a regular file";
}

static std::string NotAnOutput(const std::string &Path, int Create) {
  return OutputRefusal(HostOutputKind(Path), Create);
}

// Whether Name ends in ".png", in any case.
static int NamesAPng(const std::string &Name) {
  // Kept in upper case because each character of Name is raised before the comparison. For
  // "car.png" the loop compares from index 3 on.
  const std::string Png = ".PNG";
  if (Name.size() < Png.size()) return 0;
  for (size_t i = 0; i < Png.size(); ++i)
    if (HostUpperCase(Name[Name.size() - Png.size() + i]) != Png[i]) return 0;
  return 1;
}

// Reads twice, both times from the start of the file: first at most JamLargestHead bytes, 4 + 32 *
// 256 = 8196, then the whole. A large file that is not a JAM is thus refused on its length before
// memory for all of it is taken.
int ReadStoredJam(const std::string &Path, std::vector<uint8_t> &Bytes, int &Height,
                  std::string &Reason) {
  InputFile In;
  std::vector<uint8_t> Head;
  if (!OpenInput(Path, In, Reason) ||
      !ReadInput(In, std::min<uint64_t>(In.Length, JamLargestHead), Head, Reason))
    return 0;
  return CheckJamLength(Head, In.Length, Height, Reason) && ReadInput(In, In.Length, Bytes, Reason);
}

static int RunBmpIntoJam(const Gp2JamArgs &Args) {
  const std::string BmpPath = HostFindPath(Args.Bmp);
  const std::string JamPath = HostFindPath(Args.Jam);
  // Follows the file being worked on, so that the handler below can name it when memory runs out.
  // It has to be moved on before each step that concerns the other file.
  const std::string *Working = &JamPath;
  try {
    std::vector<uint8_t> BmpBytes, JamBytes;
    std::string Reason;
    int Rows = 0;
    // The JAM comes first because its canvas height, Rows, is what the picture is read against.
    if (!ReadStoredJam(JamPath, JamBytes, Rows, Reason)) return Fail(JamPath, Reason);
    Working = &BmpPath;
    if (!ReadPictureFile(BmpPath, Rows, BmpBytes, Reason)) return Fail(BmpPath, Reason);
    ConvertError Error;
    PictureMapping Mapping;
    if (!ConvertBmpIntoJam(JamBytes, std::move(BmpBytes), Error, &Mapping, Args.Dither))
      return Fail(Error.InJam ? JamPath : BmpPath, Error.Reason);
    // Saved under its own name because it is printed only once the JAM has been replaced.
    const std::string NotDithered = Error.Reason;
    Working = &JamPath;
    // Read through a link, the JAM is not written through one.
    Reason = NotAnOutput(JamPath, 0);
    if (!Reason.empty()) return Fail(JamPath, Reason);
    if (!HostReplaceFile(JamPath, JamBytes, Reason)) return Fail(JamPath, Reason);
    // Both reports wait until the file is written, so they never describe a JAM that was not
    // replaced. They are notices, and the exit status stays 0.
    const std::string Report = DescribeMapping(Mapping);
    if (!Report.empty()) std::fprintf(stderr, "gp2jam: %s: %s\n", BmpPath.c_str(), Report.c_str());
    if (!NotDithered.empty())
      std::fprintf(stderr, "gp2jam: %s: %s\n", BmpPath.c_str(), NotDithered.c_str());
    return 0;
  } catch (const std::bad_alloc &) {
    return Fail(*Working, "not enough memory");
  }
}

static int RunJamIntoBmp(const Gp2JamArgs &Args) {
  const std::string JamPath = HostFindPath(Args.Jam);
  const std::string *Working = &JamPath;
  try {
    std::vector<uint8_t> JamBytes, BmpBytes;
    std::string Reason;
    int Rows = 0;
    if (!ReadStoredJam(JamPath, JamBytes, Rows, Reason)) return Fail(JamPath, Reason);
    Working = &Args.Bmp;
    // The output is checked before the conversion, so a refused name costs no work.
    Reason = NotAnOutput(Args.Bmp, 1);
    if (!Reason.empty()) return Fail(Args.Bmp, Reason);
    // -Y lifts this refusal alone; links, devices and the like have been turned away above.
    if (HostOutputKind(Args.Bmp) == HostPathKind::Regular && !Args.Yes)
      return Fail(Args.Bmp, "exists (-Y replaces it)");
    Working = &JamPath;
    if (!ConvertJamIntoBmp(std::move(JamBytes), BmpBytes, Reason, NamesAPng(Args.Bmp)))
      return Fail(JamPath, Reason);
    Working = &Args.Bmp;
    if (!HostReplaceFile(Args.Bmp, BmpBytes, Reason)) return Fail(Args.Bmp, Reason);
    return 0;
  } catch (const std::bad_alloc &) {
    return Fail(*Working, "not enough memory");
  }
}

// Called without arguments, it prints the usage on standard error and fails; help that was asked
// for goes to standard output with status 0.
int Gp2JamMain(int Argc, char **Argv) {
  if (Argc <= 1) {
    std::fputs(UsageText, stderr);
    return 1;
  }
  Gp2JamArgs Args;
  std::string Reason;
  if (!ParseGp2JamArgs(Argc, Argv, Args, Reason)) {
    std::fprintf(stderr, "gp2jam: %s (gp2jam -? shows how to call it)\n", Reason.c_str());
    return 1;
  }
  switch (Args.Action) {
  case Gp2JamAction::Help:
    std::fputs(UsageText, stdout);
    return 0;
  case Gp2JamAction::Version:
    std::printf("gp2jam %s\n", VelmoraVersion);
    return 0;
  case Gp2JamAction::BmpIntoJam:
    return RunBmpIntoJam(Args);
  case Gp2JamAction::JamIntoBmp:
    return RunJamIntoBmp(Args);
  }
  // The cases above all return, so this is reached only by an Action outside them.
  return 1;
}
