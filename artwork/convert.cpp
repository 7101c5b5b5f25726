// convert.cpp - bitmap export: car set pixels into a temporary BMP, the converter into the JAM
#include "artwork/convert.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "backup/backup.h"
#include "carset/layout.h"
#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"
#include "host/spawn.h"
#include "picture/bmp.h"
#include "picture/greenfix.h"
#include "report/globals.h"
#include "report/services.h"

const std::array<const char *, 19> szJams = {
    "WILLIAMS", "TYRRELL", "BENETTON", "MCLAREN", "FOOTWORK", "LOTUS",  "JORDAN",
    "LARROUS",  "MINARDI", "LIGIER",   "FERRARI", "SAUBER",   "SIMTEK", "PACIFIC",
    "HELMETS1", "B1FTR",   "B2FTR",    "B1RTR",   "B2RTR"};

std::string JamPath(const std::string &szGame, int Index) {
  return HostLocate(HostLocate(szGame, "GAMEJAMS"),
                    std::string(szJams[static_cast<size_t>(Index)]) + ".JAM");
}

std::string JamShown(const std::string &szGame, int Index) {
  return HostJoinPath(HostJoinPath(szGame, "GAMEJAMS"),
                      std::string(szJams[static_cast<size_t>(Index)]) + ".JAM");
}

FilePtr CreateTemporaryBmp(const std::string &Name, std::string *szBmpName) {
  for (int Try = 0; Try < 100000; ++Try) {
    std::string Base = Name.substr(0, 8);
    if (Try > 0) {
      const std::string Tail = "~" + std::to_string(Try);
      Base = Base.substr(0, 8 - Tail.size()) + Tail;
    }
    *szBmpName = Base + ".BMP";
    // A user's williams.bmp counts too: a DOS converter could not tell the two apart.
    if (HostExists(HostLocate(".", *szBmpName))) continue;
    errno = 0;
    FilePtr Bitmap = HostOpen(*szBmpName, "wbx");
    if (Bitmap) {
      std::setvbuf(Bitmap.get(), nullptr, _IONBF, 0);
      return Bitmap;
    }
    if (errno != EEXIST) break;
  }
  szBmpName->clear();
  return {};
}

int BitmapFileBytes(std::FILE *CarSet, const CarSetDirectory &Directory, int Index, int FixGreens,
                    std::vector<uint8_t> *Bmp) {
  Bmp->clear();
  if (Index < 0 || Index >= BitmapCount) return 0;
  const CarSetSpan Span = LocateBitmap(Directory, Index);
  // Pixels that the file does not hold before its trailer fail like a short read.
  if (!SpanInside(Directory, Span)) return 0;
  Bmp->resize(static_cast<size_t>(BmpPixelsAt + Span.Length));
  uint8_t *Head = Bmp->data();
  FillBitmapHeaders(Head, Head + BmpFileHeaderSize, BitmapWidth, BitmapRows[Index]);
  FillColourTable(Head + BmpFileHeaderSize + BmpInfoHeaderSize);
  uint8_t *Pixels = Head + BmpPixelsAt;
  const size_t Count = static_cast<size_t>(Span.Length);
  if (HostReadAt(CarSet, Span.First, Pixels, Count) != Count) {
    Bmp->clear();
    return 0;
  }
  if (FixGreens) FixGreenPalette(Pixels, Pixels + Count - 1);
  return 1;
}

namespace {
// The BMP of bitmap Index into Bitmap; 1 when it was read and written in full.
int WriteBitmap(int Index, std::FILE *CarSet, std::FILE *Bitmap) {
  CarSetDirectory Directory;
  if (!ReadCarSetDirectory(CarSet, CarSetVersion, &Directory)) return 0;
  std::vector<uint8_t> Bmp;
  if (!BitmapFileBytes(CarSet, Directory, Index, FixGreens, &Bmp)) return 0;
  return HostWriteAt(Bitmap, 0, Bmp.data(), Bmp.size());
}

// Every way out once the temporary BMP exists deletes it; an interrupt ends the program right
// after that, before any further message.
void Discard(const std::string &szBmpName) {
  HostDelete(szBmpName);
}

// A dry run's export: the checks of the real one, and the JAM file named on standard output
// instead of the converter run; no temporary BMP.
int CheckBitmap(int Index, const std::string &szFileName, const std::string &szGame) {
  const std::string Name = szJams[static_cast<size_t>(Index)];
  {
    FilePtr CarSet = HostOpen(szFileName, "rb");
    if (!CarSet) {
      ErrorCouldntOpenFile(szFileName);
      return 0;
    }
    CarSetDirectory Directory;
    if (!ReadCarSetDirectory(CarSet.get(), CarSetVersion, &Directory) ||
        !SpanInside(Directory, LocateBitmap(Directory, Index)))
      return 0;
  }
  const std::string szJamPath = JamPath(szGame, Index);
  if (!FileExists(szJamPath)) {
    ErrorCouldntOpenFile(Name + ".JAM");
    return 0;
  }
  if (!BackUpGameFiles(szFileName, szGame, {{JamShown(szGame, Index), szJamPath}})) return 0;
  std::printf("%s would go to the converter\n", JamShown(szGame, Index).c_str());
  return 1;
}
} // namespace

int ConvertBitmap(int Index, const std::string &szFileName, const std::string &szGame) {
  if (CarSetVersion != 160 && CarSetVersion != 120) return 0;
  if (Index < 0 || Index >= BitmapCount) return 0;
  const std::string Name = szJams[static_cast<size_t>(Index)];

  if (DryRun) return CheckBitmap(Index, szFileName, szGame);

  std::string szBmpName;
  FilePtr Bitmap = CreateTemporaryBmp(Name, &szBmpName);
  if (!Bitmap) return 0;
  const std::string szTempFile = "-B" + szBmpName;

  {
    FilePtr CarSet = HostOpen(szFileName, "rb");
    if (!CarSet) {
      Bitmap.reset();
      Discard(szBmpName);
      HostEndIfInterrupted();
      ErrorCouldntOpenFile(szFileName);
      return 0;
    }
    int Written = WriteBitmap(Index, CarSet.get(), Bitmap.get());
    // Both closed before the converter reads the BMP; a BMP that did not close whole fails.
    CarSet.reset();
    if (!HostClose(Bitmap)) Written = 0;
    if (!Written) {
      Discard(szBmpName);
      HostEndIfInterrupted();
      return 0;
    }
  }

  const std::string szJamPath = JamPath(szGame, Index);
  const std::string szString = "-J" + szJamPath;
  if (HostInterrupted()) {
    Discard(szBmpName);
    HostEndIfInterrupted();
  }
  // A FIFO or a device in its place is no JAM file either.
  if (!FileExists(szJamPath) || !HostIsRegularFile(szJamPath)) {
    Discard(szBmpName);
    HostEndIfInterrupted();
    ErrorCouldntOpenFile(Name + ".JAM");
    return 0;
  }

  if (!BackUpGameFiles(szFileName, szGame, {{JamShown(szGame, Index), szJamPath}})) {
    Discard(szBmpName);
    HostEndIfInterrupted();
    return 0;
  }

  const int SpawnRet = HostSpawnFromWorkDir("GP2JAM", {szTempFile, szString, "-Y"});
  // Clears the converter's output away; after an interrupt nothing more is printed.
  if (!HostInterrupted()) Banner();
  Discard(szBmpName);
  HostEndIfInterrupted();
  if (SpawnRet != 0) {
    std::fprintf(stderr, "Error Patching %s.JAM!\n\n", Name.c_str());
    return 0;
  }
  std::fprintf(stderr, "%s.JAM Patched!\n\n", Name.c_str());
  return 1;
}
