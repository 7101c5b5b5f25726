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
#include "host/path.h"
#include "host/replace.h"
#include "host/version.h"
#include "picture/file_io.h"
#include "picture/import.h"

int ConvertBmpIntoJam(std::vector<uint8_t> &JamBytes, std::vector<uint8_t> BmpBytes,
                      ConvertError &Error, PictureMapping *Mapping) {
  // The JAM is worked on in place and the picture file let go once read: at most the JAM and two
  // copies of the picture are held at a time.
  Jam File;
  if (!ParseJamInPlace(JamBytes, File, Error.Reason)) {
    Error.InJam = 1;
    return 0;
  }
  std::vector<uint8_t> Pixels;
  PictureMapping Mapped;
  Error.InJam = 0;
  int Written =
      ImportPicture(BmpBytes.data(), BmpBytes.size(), File.Height, Pixels, Mapped, Error.Reason);
  std::vector<uint8_t>().swap(BmpBytes);
  if (Written) Written = WriteBmpIntoJam(File, Pixels, Error.Reason);
  // Unchanged on failure, so encrypted back as it was.
  EncodeJamInPlace(File, JamBytes);
  if (Written && Mapping) *Mapping = Mapped;
  return Written;
}

int ConvertJamIntoBmp(std::vector<uint8_t> JamBytes, std::vector<uint8_t> &BmpBytes,
                      std::string &Reason) {
  Jam File;
  if (!ParseJamInPlace(JamBytes, File, Reason)) return 0;
  BmpBytes = EncodeGameBmp(File.Height, JamPixels(File));
  return 1;
}

static const char UsageText[] =
    "gp2jam - writes artwork into GP2 JAM files and reads it out again\n"
    "\n"
    "  gp2jam -B<file>.BMP -J<file>.JAM [-Y]   write the BMP's artwork into the existing JAM\n"
    "  gp2jam -J<file>.JAM [-B<file>.BMP]      write the JAM's artwork out as a BMP\n"
    "                                          (by default <NAME>.BMP in this directory)\n"
    "  gp2jam -?                               this help\n"
    "  gp2jam --version                        the version number\n"
    "\n"
    "Whichever of -B and -J comes first sets the direction. The picture written in is a BMP\n"
    "or a PNG, 256 pixels wide and as high as the JAM's canvas; one that is not an 8-bit BMP\n"
    "in the game palette is mapped to the nearest palette colours, with a report. Options\n"
    "take \"-\" or \"/\" and either case; -Y is accepted and changes nothing.\n";

static int Fail(const std::string &File, const std::string &Reason) {
  std::fprintf(stderr, "gp2jam: %s: %s\n", File.c_str(), Reason.c_str());
  return 1;
}

// The stored JAM, read whole only once its length is the one its header and records give.
static int ReadJam(const std::string &Path, std::vector<uint8_t> &Bytes, int &Height,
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
  const std::string *Working = &JamPath;
  try {
    std::vector<uint8_t> BmpBytes, JamBytes;
    std::string Reason;
    int Rows = 0;
    if (!ReadJam(JamPath, JamBytes, Rows, Reason)) return Fail(JamPath, Reason);
    Working = &BmpPath;
    if (!ReadPictureFile(BmpPath, Rows, BmpBytes, Reason)) return Fail(BmpPath, Reason);
    ConvertError Error;
    PictureMapping Mapping;
    if (!ConvertBmpIntoJam(JamBytes, std::move(BmpBytes), Error, &Mapping))
      return Fail(Error.InJam ? JamPath : BmpPath, Error.Reason);
    Working = &JamPath;
    if (!HostReplaceFile(JamPath, JamBytes, Reason)) return Fail(JamPath, Reason);
    const std::string Report = DescribeMapping(Mapping);
    if (!Report.empty()) std::fprintf(stderr, "gp2jam: %s: %s\n", BmpPath.c_str(), Report.c_str());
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
    if (!ReadJam(JamPath, JamBytes, Rows, Reason)) return Fail(JamPath, Reason);
    if (!ConvertJamIntoBmp(std::move(JamBytes), BmpBytes, Reason)) return Fail(JamPath, Reason);
    Working = &Args.Bmp;
    if (!HostReplaceFile(Args.Bmp, BmpBytes, Reason)) return Fail(Args.Bmp, Reason);
    return 0;
  } catch (const std::bad_alloc &) {
    return Fail(*Working, "not enough memory");
  }
}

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
  return 1;
}
