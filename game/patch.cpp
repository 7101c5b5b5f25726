// patch.cpp - the data patch driver: opens the files, checks the car set, runs the steps
#include "game/patch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "backup/backup.h"
#include "carset/checksum.h"
#include "carset/layout.h"
#include "game/offsets.h"
#include "game/values.h"
#include "game/version.h"
#include "game/writes.h"
#include "host/file.h"
#include "host/path.h"
#include "report/globals.h"
#include "report/services.h"

namespace {
// The game file for update. A dry run checks that it opens, then works on a copy that is thrown
// away, its content before the patch kept in Before; the real run makes it writable first, so
// a dry run reads a read-only one.
FilePtr OpenForUpdate(const std::string &Path, std::vector<uint8_t> &Before) {
  FilePtr File = HostOpenForUpdate(Path);
  if (!DryRun) return File;
  if (!File) File = HostOpen(Path, "rb");
  if (!File || !HostReadAll(File.get(), Before)) return {};
  return HostOpenScratch(Before);
}

// A dry run's report of one game file: how many of its bytes the patch changed in the copy,
// the save file's trailer renewed as the real run renews it.
void ReportChanges(std::FILE *Copy, const std::vector<uint8_t> &Before, const std::string &Shown,
                   int RenewTrailer) {
  std::vector<uint8_t> After;
  if (!HostReadAll(Copy, After) || After.size() != Before.size()) return;
  if (RenewTrailer && After.size() >= 4) {
    CheckSumState State;
    CheckSumAdd(&State, After.data(), After.size() - 4);
    PutCheckSum(After.data() + After.size() - 4, State);
  }
  size_t Changed = 0;
  for (size_t i = 0; i < After.size(); ++i)
    Changed += After[i] != Before[i];
  std::printf("%s: %zu bytes would change\n", Shown.c_str(), Changed);
}

// The save file for update, or none: missing, a bad trailer, or too short for the patch (which
// would make it grow) are reported; a file that will not open for update is skipped silently.
FilePtr OpenSaveFile(const std::string &szGameFile, const std::string &Path,
                     std::vector<uint8_t> &Before) {
  if (!FileExists(Path) || !IsCheckSum(Path)) {
    ErrorCouldntOpenFile(szGameFile);
    return nullptr;
  }
  {
    const FilePtr Probe = HostOpen(Path, "rb");
    if (!Probe || HostFileLength(Probe.get()) - 4 < SAVPatchEnd) {
      ErrorCouldntOpenFile(szGameFile);
      return nullptr;
    }
  }
  // FileExists has made it writable.
  return OpenForUpdate(Path, Before);
}

// Validated before the first write, so a damaged directory writes nothing at all.
int CarSetHoldsWhatIsPatched(const CarSetDirectory &Directory) {
  if (PatchData && (!SpanInside(Directory, LocateDriverZero(Directory)) ||
                    !SpanInside(Directory, LocateDataSections(Directory))))
    return 0;
  if (PatchGameSettings && Directory.HasGameSettings &&
      !SpanInside(Directory, LocateGameSettings(Directory)))
    return 0;
  return 1;
}

// The driver-zero byte, then the team and the driver step over every data section.
int PatchDataArea(const PatchContext &Context, const CarSetDirectory &Directory) {
  uint8_t DriverZero = 0;
  if (HostReadAt(Context.CarSet, LocateDriverZero(Directory).First, &DriverZero, 1) != 1) return 0;
  if (!HostSeek(Context.CarSet, LocateDataSections(Directory).First)) return 0;
  const uint8_t Byte = DriverZeroByte(DriverZero);
  GameWriteAt(Context.EXEFile, EXEDZero[Context.Version], &Byte, 1);
  return PatchTeamData(Context) && PatchDriverData(Context);
}

void CloseGameFile(FilePtr &File, const std::string &szGameFile) {
  if (File && !HostClose(File)) GameWriteFailed(szGameFile, errno);
}
} // namespace

int PatchGameFiles(const std::string &szFileName, const std::string &szGame) {
  if (CarSetVersion == 0) return 0;
  int HasGameState = 0;
  std::string szGameFile, szExeFile, ExePath, SavePath;
  FilePtr EXEFile;
  FilePtr SAVFile;
  std::vector<uint8_t> EXEBefore, SAVBefore;
  const bool Patching = PatchData || PatchGameSettings;
  if (Patching) {
    szGameFile = szExeFile = HostJoinPath(szGame, "GP2.EXE");
    Version = static_cast<int16_t>(GetGameVersion(szGameFile));
    if (Version == -1) {
      Usage();
      std::exit(1);
    }
    ExePath = HostLocatePath(szGameFile);
    if (!DryRun) HostMakeWritable(ExePath);
    EXEFile = OpenForUpdate(ExePath, EXEBefore);
    if (!EXEFile) {
      ErrorCouldntOpenFile(szGameFile);
      return 0;
    }
    szGameFile = HostJoinPath(szGame, "F1GSTATE.SAV");
    SavePath = HostLocatePath(szGameFile);
    SAVFile = OpenSaveFile(szGameFile, SavePath, SAVBefore);
    HasGameState = SAVFile != nullptr;
  }

  FilePtr CarSet = HostOpen(szFileName, "rb");
  if (!CarSet) return 0;
  CarSetDirectory Directory;
  const int DirectoryRead = ReadCarSetDirectory(CarSet.get(), CarSetVersion, &Directory);
  HasGameSettings = Directory.HasGameSettings;
  HasTyres = Directory.HasTyres;
  if (!DirectoryRead || (Patching && !CarSetHoldsWhatIsPatched(Directory))) {
    std::fprintf(stderr, "%s - File is Damaged!\n", szFileName.c_str());
    return 0;
  }
  if (!Patching) return 1;
  // Both are kept before either is written.
  std::vector<GameFileName> Kept = {{szExeFile, ExePath}};
  if (SAVFile) Kept.push_back({szGameFile, SavePath});
  if (!BackUpGameFiles(szFileName, szGame, Kept)) return 0;

  WatchGameFile(EXEFile.get(), szExeFile, ExePath);
  if (SAVFile) {
    WatchGameFile(SAVFile.get(), szGameFile, SavePath);
    // Renewed through a handle of its own at the end, and put back with the rest.
    KeepGameBytes(SAVFile.get(), HostFileLength(SAVFile.get()) - 4, 4);
  }
  const PatchContext Context{EXEFile.get(), SAVFile.get(), CarSet.get(), Version};
  int Result = 1;
  if (PatchData) Result = PatchDataArea(Context, Directory);
  // After a short read nothing more is written.
  if (Result && PatchGameSettings && HasGameSettings) {
    Result = HandleGameSettings(EXEFile.get(), CarSet.get(), 1);
    if (Result && SAVFile) Result = HandleGameSettings(SAVFile.get(), CarSet.get(), 0);
  }

  CarSet.reset();
  if (DryRun) {
    ReportChanges(EXEFile.get(), EXEBefore, szExeFile, 0);
    if (SAVFile) ReportChanges(SAVFile.get(), SAVBefore, szGameFile, 1);
    EndGameWrites();
    return Result;
  }
  CloseGameFile(EXEFile, szExeFile);
  CloseGameFile(SAVFile, szGameFile);
  // Renewed even after a short read, so that what was written verifies; never over a failed write.
  errno = 0;
  if (HasGameState && !GameWritesFailed() && !WriteCheckSum(SavePath))
    GameWriteFailed(szGameFile, errno);
  if (GameWritesFailed()) {
    // Both files are closed: what the patch replaced goes back through fresh handles.
    ReportFailedGameWrites();
    Result = 0;
  }
  EndGameWrites();
  return Result;
}
