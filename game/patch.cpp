// patch.cpp - the data patch driver: opens the files, checks the car set, runs the steps
#include "game/patch.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "backup/backup.h"
#include "carset/checksum.h"
#include "carset/layout.h"
#include "game/changes.h"
#include "game/offsets.h"
#include "game/values.h"
#include "game/version.h"
#include "game/writes.h"
#include "host/file.h"
#include "host/path.h"
#include "report/services.h"

namespace {
// The game file for update. A dry run takes one that opens for reading only, as the real run
// makes it writable first.
FilePtr OpenForUpdate(const std::string &Path, int DryRun) {
  FilePtr File = HostOpenForUpdate(Path);
  // The dry run reads one that the real run would make writable, and only that.
  if (!File && DryRun && HostCouldWrite(Path)) File = HostOpen(Path, "rb");
  return File;
}

// A dry run's report of one game file: how many of its bytes the patch would change, the save
// file's trailer renewed as the real run renews it.
void ReportChanges(GameFile &File, Reporter &Report, int RenewTrailer) {
  std::vector<GameByteRun> Runs;
  if (!GameWriteRuns(File, &Runs)) return;
  size_t Changed = 0;
  for (const GameByteRun &Run : Runs)
    for (size_t i = 0; i < Run.New.size(); ++i)
      Changed += Run.New[i] != Run.Old[i];
  std::vector<uint8_t> After;
  if (RenewTrailer && HostSeek(File.File.get(), 0) && HostReadAll(File.File.get(), After) &&
      After.size() >= 4) {
    for (const GameByteRun &Run : Runs)
      std::copy(Run.New.begin(), Run.New.end(), After.begin() + Run.Offset);
    uint8_t Old[4];
    std::copy(After.end() - 4, After.end(), Old);
    CheckSumState State;
    CheckSumAdd(&State, After.data(), After.size() - 4);
    PutCheckSum(After.data() + After.size() - 4, State);
    for (size_t i = 0; i < 4; ++i) {
      // A trailer byte inside a run was counted there against the old file already.
      const int64_t At = static_cast<int64_t>(After.size() - 4 + i);
      uint8_t Before = Old[i];
      for (const GameByteRun &Run : Runs)
        if (At >= Run.Offset && At < Run.Offset + static_cast<int64_t>(Run.Old.size())) {
          Before = Run.Old[static_cast<size_t>(At - Run.Offset)];
          Changed -= Run.New[static_cast<size_t>(At - Run.Offset)] != Before;
        }
      Changed += After[After.size() - 4 + i] != Before;
    }
  }
  Report.Print(File.szGameFile + ": " + std::to_string(Changed) + " bytes would change\n");
}

// The save file for update, or none: missing, a bad trailer, too short for the patch (which
// would make it grow), or one that will not open for update are reported.
FilePtr OpenSaveFile(InstallRun &Run, const std::string &szGameFile, const std::string &Path) {
  if (!FileExists(Path, Run.Options.DryRun) || !IsCheckSum(Path)) {
    ErrorCouldntOpenFile(Run.Report, szGameFile);
    return nullptr;
  }
  {
    const FilePtr Probe = HostOpen(Path, "rb");
    if (!Probe || HostFileLength(Probe.get()) - 4 < SAVPatchEnd) {
      ErrorCouldntOpenFile(Run.Report, szGameFile);
      return nullptr;
    }
  }
  // FileExists has made it writable.
  FilePtr File = OpenForUpdate(Path, Run.Options.DryRun);
  if (!File) ErrorCouldntOpenFile(Run.Report, szGameFile);
  return File;
}

// Validated before the first write, so a damaged directory writes nothing at all.
int CarSetHoldsWhatIsPatched(const CarSet &Set, const InstallOptions &Options) {
  const CarSetDirectory &Directory = Set.Directory;
  if (Options.PatchData && (!CarSetBytesAt(Set, LocateDriverZero(Directory)) ||
                            !CarSetBytesAt(Set, LocateDataSections(Directory))))
    return 0;
  if (Options.PatchGameSettings && Directory.HasGameSettings &&
      !CarSetBytesAt(Set, LocateGameSettings(Directory)))
    return 0;
  return 1;
}

// The driver-zero byte, then the team and the driver step over every data section.
int PatchDataArea(const PatchContext &Context, const CarSet &Set) {
  const uint8_t DriverZero = *CarSetBytesAt(Set, LocateDriverZero(Set.Directory));
  const uint8_t Byte = DriverZeroByte(DriverZero);
  GameWriteAt(*Context.EXEFile, EXEDZero[Context.Version], &Byte, 1);
  return PatchTeamData(Context) && PatchDriverData(Context);
}

// The game file as the record plans it: each run the patch is going to write, with its old
// bytes, and with Trailer its last four bytes. A file whose runs cannot be read is kept whole.
PlannedFile PlannedPatch(GameFile &File, int Trailer) {
  PlannedFile Planned{File.szGameFile, File.Path, FileChange::Patched, {}};
  std::vector<GameByteRun> Runs;
  if (!GameWriteRuns(File, &Runs)) {
    Planned.How = FileChange::Rewritten;
    return Planned;
  }
  for (GameByteRun &Run : Runs)
    if (Run.New != Run.Old) Planned.Ranges.push_back({Run.Offset, std::move(Run.Old)});
  const int64_t Length = HostFileLength(File.File.get());
  if (Trailer && Length >= 4) {
    ByteRange Last{Length - 4, std::vector<uint8_t>(4)};
    if (HostPositionedRead(File.File.get(), Last.Offset, Last.Old.data(), 4) == 4)
      Planned.Ranges.push_back(std::move(Last));
    else
      Planned.How = FileChange::Rewritten;
  }
  return Planned;
}

void CloseGameFile(GameWrites &Writes, GameFile &File) {
  if (File.File && !HostClose(File.File)) GameWriteFailed(Writes, File.szGameFile, errno);
}
} // namespace

int PatchGameFiles(InstallRun &Run) {
  const CarSet &Set = Run.Set;
  const InstallOptions &Options = Run.Options;
  const std::string &szGame = Run.szGame;
  const int DryRun = Options.DryRun;
  if (Set.Form == 0) return 0;
  // Neither asked for: only the car set's directory is read, for its tyres.
  if (!Options.PatchData && !Options.PatchGameSettings) {
    Run.DirectoryReached = 1;
    if (Set.DirectoryRead) return 1;
    Run.Report.Say(Set.Path + " - File is Damaged!\n");
    return 0;
  }
  GameFile Exe, Save;
  int16_t Version = 0;
  Exe.szGameFile = HostJoinPath(szGame, "GP2.EXE");
  Version = static_cast<int16_t>(GetGameVersion(Exe.szGameFile, Run.Report));
  if (Version == -1) return PatchVersionUnknown;
  Exe.Path = HostLocatePath(Exe.szGameFile);
  if (!DryRun) HostMakeWritable(Exe.Path);
  Exe.File = OpenForUpdate(Exe.Path, DryRun);
  if (!Exe.File) {
    ErrorCouldntOpenFile(Run.Report, Exe.szGameFile);
    return 0;
  }
  Save.szGameFile = HostJoinPath(szGame, "F1GSTATE.SAV");
  Save.Path = HostLocatePath(Save.szGameFile);
  Save.File = OpenSaveFile(Run, Save.szGameFile, Save.Path);
  GameFile *SaveFile = Save.File ? &Save : nullptr;

  Run.DirectoryReached = 1;
  if (!Set.DirectoryRead || !CarSetHoldsWhatIsPatched(Set, Options)) {
    Run.Report.Say(Set.Path + " - File is Damaged!\n");
    return 0;
  }
  Run.DataFiles.push_back(Exe.szGameFile);
  if (SaveFile) Run.DataFiles.push_back(Save.szGameFile);

  const PatchContext Context{&Exe, SaveFile, CarSetBytesAt(Set, LocateDataSections(Set.Directory)),
                             Version, Options.FixGreens};
  int Result = 1;
  if (Options.PatchData) Result = PatchDataArea(Context, Set);
  // After a failed step nothing more is gathered.
  if (Result && Options.PatchGameSettings && Set.Directory.HasGameSettings) {
    const uint8_t *Block = CarSetBytesAt(Set, LocateGameSettings(Set.Directory));
    HandleGameSettings(Exe, Version, Block, 1);
    if (SaveFile) HandleGameSettings(Save, Version, Block, 0);
  }
  // Both are kept before either is written: the record takes the bytes the patch is about to
  // write over, and the save file's trailer, which its checksum renews.
  std::vector<PlannedFile> Kept = {PlannedPatch(Exe, 0)};
  if (SaveFile) Kept.push_back(PlannedPatch(Save, 1));
  if (!BackUpFiles(Run.Backup, Run.Report, Set.Path, Kept)) return 0;

  if (DryRun) {
    ReportChanges(Exe, Run.Report, 0);
    if (SaveFile) ReportChanges(Save, Run.Report, 1);
    Run.Report.Print(GameChangeLines(GatheredGameChanges(Version, Exe, SaveFile)));
    return Result;
  }
  GameWrites Writes;
  GameApplyWrites(Writes, Exe);
  if (SaveFile) GameApplyWrites(Writes, Save);
  CloseGameFile(Writes, Exe);
  CloseGameFile(Writes, Save);
  // Renewed even after a failed step, so that what was written verifies; never over a failed
  // write. Its old bytes are kept first, to be put back with the rest.
  if (SaveFile && !Writes.FailedError) {
    GameByteRun Trailer;
    {
      const FilePtr File = HostOpen(Save.Path, "rb");
      const int64_t Length = File ? HostFileLength(File.get()) : -1;
      Trailer.Offset = Length - 4;
      Trailer.Old.resize(4);
      if (Length < 4 || HostReadAt(File.get(), Trailer.Offset, Trailer.Old.data(), 4) != 4)
        GameWriteFailed(Writes, Save.szGameFile, errno ? errno : EIO);
    }
    if (!Writes.FailedError) {
      Save.Runs.push_back(std::move(Trailer));
      errno = 0;
      if (!WriteCheckSum(Save.Path)) GameWriteFailed(Writes, Save.szGameFile, errno);
    }
  }
  if (Writes.FailedError) {
    // Both files are closed: what the patch replaced goes back through fresh handles.
    ReportFailedGameWrites(Writes, {&Exe, SaveFile}, Run.Report);
    Result = 0;
  }
  return Result;
}
