// convert.cpp - bitmap export: car set pixels into a temporary BMP, the converter into the JAM
#include "artwork/convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "backup/backup.h"
#include "carset/layout.h"
#include "host/file.h"
#include "host/path.h"
#include "picture/bmp.h"
#include "picture/greenfix.h"
#include "report/services.h"

std::string JamPath(const std::string &szGame, int Index) {
  return HostLocate(HostLocate(szGame, "GAMEJAMS"),
                    std::string(szJams[static_cast<size_t>(Index)]) + ".JAM");
}

std::array<std::string, BitmapCount> LocateJams(const std::string &szGame) {
  std::array<std::string, BitmapCount> Paths;
  const std::string Folder = HostLocate(szGame, "GAMEJAMS");
  for (int Index = 0; Index < BitmapCount; ++Index)
    Paths[static_cast<size_t>(Index)] =
        HostLocate(Folder, std::string(szJams[static_cast<size_t>(Index)]) + ".JAM");
  return Paths;
}

std::string JamShown(const std::string &szGame, int Index) {
  return HostJoinPath(HostJoinPath(szGame, "GAMEJAMS"),
                      std::string(szJams[static_cast<size_t>(Index)]) + ".JAM");
}

FilePtr CreateTemporaryBmp(const std::string &Name, const std::vector<std::string> &WorkNames,
                           std::string *szBmpName) {
  for (int Try = 0; Try < 100000; ++Try) {
    std::string Base = Name.substr(0, 8);
    if (Try > 0) {
      const std::string Tail = "~" + std::to_string(Try);
      Base = Base.substr(0, 8 - Tail.size()) + Tail;
    }
    *szBmpName = Base + ".BMP";
    // A user's williams.bmp counts too: a DOS converter could not tell the two apart.
    if (std::any_of(WorkNames.begin(), WorkNames.end(),
                    [&](const std::string &Taken) { return HostSameName(Taken, *szBmpName); }))
      continue;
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

int BitmapFileBytes(const CarSet &Set, int Index, int FixGreens, std::vector<uint8_t> *Bmp) {
  Bmp->clear();
  if (Index < 0 || Index >= BitmapCount) return 0;
  const CarSetSpan Span = LocateBitmap(Set.Directory, Index);
  // Pixels that the file does not hold before its trailer fail like a short read.
  const uint8_t *From = CarSetBytesAt(Set, Span);
  if (!From) return 0;
  Bmp->resize(static_cast<size_t>(BmpPixelsAt + Span.Length));
  uint8_t *Head = Bmp->data();
  FillBitmapHeaders(Head, Head + BmpFileHeaderSize, BitmapWidth, BitmapRows[Index]);
  FillColourTable(Head + BmpFileHeaderSize + BmpInfoHeaderSize);
  uint8_t *Pixels = Head + BmpPixelsAt;
  const size_t Count = static_cast<size_t>(Span.Length);
  std::copy_n(From, Count, Pixels);
  if (FixGreens) FixGreenPalette(Pixels, Pixels + Count - 1);
  return 1;
}

namespace {
// Every way out once the temporary BMP exists deletes it; after an interrupt nothing more is
// said.
void Discard(const std::string &szBmpName) {
  HostDelete(szBmpName);
}

// A dry run's export: the checks of the real one, and the JAM file named on standard output
// instead of the converter run; no temporary BMP.
int CheckBitmap(InstallRun &Run, int Index) {
  const std::string Name = szJams[static_cast<size_t>(Index)];
  if (!CarSetBytesAt(Run.Set, LocateBitmap(Run.Set.Directory, Index))) return 0;
  const std::string &szJamPath = Run.JamPaths[static_cast<size_t>(Index)];
  // What the real run meets: a regular file, readable by the backup and the converter,
  // writable once made so.
  const FilePtr Readable = HostOpen(szJamPath, "rb");
  if (!FileExists(szJamPath, 1) || !HostIsRegularFile(szJamPath) || !Readable ||
      !HostCouldWrite(szJamPath)) {
    ErrorCouldntOpenFile(Run.Report, Name + ".JAM");
    return 0;
  }
  if (!BackUpGameFiles(Run.Backup, Run.Report, Run.Set.Path, Run.szGame,
                       {{JamShown(Run.szGame, Index), szJamPath}}))
    return 0;
  Run.Report.Print(JamShown(Run.szGame, Index) + " would go to the converter\n");
  return 1;
}

// Bitmap Index into a new temporary BMP, closed; its name in szBmpName. 0 after saying why
// (no BMP is left then).
int WriteTemporaryBmp(InstallRun &Run, int Index, std::string *szBmpName) {
  const std::string Name = szJams[static_cast<size_t>(Index)];
  std::vector<uint8_t> Bmp;
  if (!BitmapFileBytes(Run.Set, Index, Run.Options.FixGreens, &Bmp)) return 0;
  errno = 0;
  FilePtr Bitmap = CreateTemporaryBmp(Name, Run.WorkNames, szBmpName);
  if (!Bitmap) {
    const int Error = errno ? errno : EIO;
    if (!StopHere(Run))
      Run.Report.Say("Error Writing " + Name + ".BMP: " + std::strerror(Error) + "\n\n");
    return 0;
  }
  errno = 0;
  int Written = HostWriteAt(Bitmap.get(), 0, Bmp.data(), Bmp.size());
  int Error = errno;
  // Closed before the converter reads it; a BMP that did not close whole fails.
  if (!HostClose(Bitmap) && Written) {
    Written = 0;
    Error = errno;
  }
  if (Written) return 1;
  Discard(*szBmpName);
  if (!StopHere(Run))
    Run.Report.Say("Error Writing " + *szBmpName + ": " + std::strerror(Error ? Error : EIO) +
                   "\n\n");
  return 0;
}
} // namespace

int ConvertBitmap(InstallRun &Run, int Index) {
  if (Run.Set.Form != 160 && Run.Set.Form != 120) return 0;
  if (Index < 0 || Index >= BitmapCount) return 0;
  const std::string Name = szJams[static_cast<size_t>(Index)];

  if (Run.Options.DryRun) return CheckBitmap(Run, Index);

  std::string szBmpName;
  if (!WriteTemporaryBmp(Run, Index, &szBmpName)) return 0;
  const std::string szTempFile = "-B" + szBmpName;
  const std::string &szJamPath = Run.JamPaths[static_cast<size_t>(Index)];
  const std::string szString = "-J" + szJamPath;
  // A FIFO or a device in its place is no JAM file either.
  if (StopHere(Run) || !HostIsRegularFile(szJamPath) || !FileExists(szJamPath, 0)) {
    Discard(szBmpName);
    if (!Run.Interrupted) ErrorCouldntOpenFile(Run.Report, Name + ".JAM");
    return 0;
  }
  if (!BackUpGameFiles(Run.Backup, Run.Report, Run.Set.Path, Run.szGame,
                       {{JamShown(Run.szGame, Index), szJamPath}})) {
    Discard(szBmpName);
    return 0;
  }

  std::string WhyNotStarted;
  const int SpawnRet = Run.Convert(Run.Converter, {szTempFile, szString, "-Y"}, &WhyNotStarted);
  // Clears the converter's output away; after an interrupt nothing more is said.
  if (!StopHere(Run)) Run.Report.Banner();
  Discard(szBmpName);
  if (Run.Interrupted) return 0;
  if (SpawnRet == -1)
    Run.Report.Say("The converter " + (Run.Converter.empty() ? "GP2JAM" : Run.Converter) +
                   " did not run: " + WhyNotStarted + "\n");
  if (SpawnRet != 0) {
    Run.Report.Say("Error Patching " + Name + ".JAM!\n\n");
    return 0;
  }
  Run.Report.Say(Name + ".JAM Patched!\n\n");
  return 1;
}
