// patch.cpp - the data patch driver: opens the files, checks the car set, plans their
// writes, writes them
#include "game/patch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "carset/checksum.h"
#include "carset/layout.h"
#include "game/changes.h"
#include "game/offsets.h"
#include "game/values.h"
#include "game/version.h"
#include "game/writes.h"
#include "host/bytes.h"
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

// A save file the patch can take: its trailer verifies, and it is long enough for every byte
// the patch writes before it (which would otherwise make it grow).
int SaveFileUsable(const std::vector<uint8_t> &Bytes) {
  if (Bytes.size() < 4 || static_cast<int64_t>(Bytes.size()) - 4 < SAVPatchEnd) return 0;
  CheckSumState State;
  CheckSumAdd(&State, Bytes.data(), Bytes.size() - 4);
  const uint8_t *Trailer = Bytes.data() + Bytes.size() - 4;
  return GetU16(Trailer) == State.Sum && GetU16(Trailer + 2) == State.Cycle;
}

// The save file for update, its bytes read whole, or none: missing, a bad trailer, too short for
// the patch, or one that will not open for update are reported.
int OpenSaveFile(GameFile &Save, int DryRun, Reporter &Report) {
  int Usable = FileExists(Save.Path, DryRun);
  if (Usable) {
    const FilePtr File = HostOpen(Save.Path, "rb");
    const int64_t Length = File ? HostFileLength(File.get()) : -1;
    Usable = Length >= 0 && Length <= SaveFileLimit && HostReadAll(File.get(), Save.Content) &&
             SaveFileUsable(Save.Content);
  }
  // FileExists has made it writable.
  if (Usable) Save.File = OpenForUpdate(Save.Path, DryRun);
  if (!Save.File) {
    ErrorCouldntOpenFile(Report, Save.szGameFile);
    Save.Content.clear();
    return 0;
  }
  Save.InMemory = 1;
  return 1;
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

// The save file's trailer over its content as the gathered writes leave it, gathered as one
// more write. Renewed even after a failed step, so that what is written verifies.
void RenewTrailer(GameFile &Save) {
  const std::vector<uint8_t> &Content = GameFileContent(Save);
  std::vector<GameByteRun> Runs;
  if (Content.size() < 4 || !GameWriteRuns(Save, &Runs)) return;
  CheckSumState State;
  size_t At = 0;
  const size_t End = Content.size() - 4;
  for (const GameByteRun &Run : Runs) {
    const size_t First = static_cast<size_t>(Run.Offset);
    CheckSumAdd(&State, Content.data() + At, First - At);
    CheckSumAdd(&State, Run.New.data(), std::min(Run.New.size(), End - First));
    At = First + Run.New.size();
  }
  if (At < End) CheckSumAdd(&State, Content.data() + At, End - At);
  uint8_t Trailer[4];
  PutCheckSum(Trailer, State);
  GameWriteAt(Save, static_cast<int64_t>(End), Trailer, 4);
}

GameFilePlan PlanFile(const GameFile &File) {
  GameFilePlan Plan{File.szGameFile, File.Path, {}, 0};
  errno = 0;
  if (!GameWriteRuns(File, &Plan.Runs)) Plan.Error = errno ? errno : EIO;
  return Plan;
}

size_t ChangedBytes(const GameFilePlan &File) {
  size_t Changed = 0;
  for (const GameByteRun &Run : File.Runs)
    for (size_t i = 0; i < Run.New.size(); ++i)
      Changed += Run.New[i] != Run.Old[i];
  return Changed;
}

void CloseGameFile(GameWrites &Writes, GameFile &File) {
  if (File.File && !HostClose(File.File)) GameWriteFailed(Writes, File.szGameFile, errno);
}
} // namespace

int OpenDataFiles(const std::string &szGame, int DryRun, Reporter &Report, DataFiles &Files) {
  GameFile &Exe = Files.Exe, &Save = Files.Save;
  Exe.szGameFile = HostJoinPath(szGame, "GP2.EXE");
  const int Version = GetGameVersion(Exe.szGameFile, Report);
  if (Version == -1) return PatchVersionUnknown;
  Files.Version = static_cast<int16_t>(Version);
  Exe.Path = HostLocatePath(Exe.szGameFile);
  if (!DryRun) HostMakeWritable(Exe.Path);
  Exe.File = OpenForUpdate(Exe.Path, DryRun);
  if (!Exe.File) {
    ErrorCouldntOpenFile(Report, Exe.szGameFile);
    return 0;
  }
  Save.szGameFile = HostJoinPath(szGame, "F1GSTATE.SAV");
  Save.Path = HostLocatePath(Save.szGameFile);
  Files.HasSave = OpenSaveFile(Save, DryRun, Report);
  return 1;
}

int DataFilesFromBytes(const std::string &szGame, const std::vector<uint8_t> &Exe,
                       const std::vector<uint8_t> *Save, Reporter &Report, DataFiles &Files) {
  Files.Exe.szGameFile = Files.Exe.Path = HostJoinPath(szGame, "GP2.EXE");
  Files.Exe.Held = &Exe;
  Files.Exe.InMemory = 1;
  const int Version = GameVersionOf(Files.Exe, Report);
  if (Version == -1) return PatchVersionUnknown;
  Files.Version = static_cast<int16_t>(Version);
  Files.Save.szGameFile = Files.Save.Path = HostJoinPath(szGame, "F1GSTATE.SAV");
  Files.HasSave = Save && SaveFileUsable(*Save);
  if (!Files.HasSave) {
    ErrorCouldntOpenFile(Report, Files.Save.szGameFile);
    return 1;
  }
  Files.Save.Held = Save;
  Files.Save.InMemory = 1;
  return 1;
}

int PlanChanges(const GameFilePlan &File) {
  return std::any_of(File.Runs.begin(), File.Runs.end(),
                     [](const GameByteRun &Run) { return Run.New != Run.Old; });
}

int PlanDataPatch(const CarSet &Set, const InstallOptions &Options, DataFiles &Files,
                  Reporter &Report, DataPatch &Patch) {
  if (!Set.DirectoryRead || !CarSetHoldsWhatIsPatched(Set, Options)) {
    Report.Say(Set.Path + " - File is Damaged!\n");
    return 0;
  }
  GameFile *SaveFile = Files.HasSave ? &Files.Save : nullptr;
  const PatchContext Context{&Files.Exe, SaveFile,
                             CarSetBytesAt(Set, LocateDataSections(Set.Directory)), Files.Version,
                             Options.FixGreens};
  int Result = 1;
  if (Options.PatchData) Result = PatchDataArea(Context, Set);
  // After a failed step nothing more is gathered.
  if (Result && Options.PatchGameSettings && Set.Directory.HasGameSettings) {
    const uint8_t *Block = CarSetBytesAt(Set, LocateGameSettings(Set.Directory));
    HandleGameSettings(Files.Exe, Files.Version, Block, 1);
    if (SaveFile) HandleGameSettings(*SaveFile, Files.Version, Block, 0);
  }
  if (SaveFile) RenewTrailer(*SaveFile);
  Patch.Result = Result;
  Patch.Files = {PlanFile(Files.Exe)};
  if (SaveFile) Patch.Files.push_back(PlanFile(*SaveFile));
  return 1;
}

void ReportDataPatch(const DataFiles &Files, const DataPatch &Patch, Reporter &Report) {
  for (const GameFilePlan &File : Patch.Files)
    if (!File.Error)
      Report.Print(File.Shown + ": " + std::to_string(ChangedBytes(File)) +
                   " bytes would change\n");
  Report.Print(GameChangeLines(
      GatheredGameChanges(Files.Version, Files.Exe, Files.HasSave ? &Files.Save : nullptr)));
}

int ApplyDataPatch(DataFiles &Files, const DataPatch &Patch, Reporter &Report) {
  GameWrites Writes;
  for (size_t k = 0; k < Patch.Files.size(); ++k) {
    GameFile &File = k == 0 ? Files.Exe : Files.Save;
    if (Patch.Files[k].Error)
      GameWriteFailed(Writes, File.szGameFile, Patch.Files[k].Error);
    else
      GameApplyRuns(Writes, File, Patch.Files[k].Runs);
  }
  CloseGameFile(Writes, Files.Exe);
  CloseGameFile(Writes, Files.Save);
  if (!Writes.FailedError) return 1;
  // Both files are closed: what the patch replaced goes back through fresh handles.
  ReportFailedGameWrites(Writes, {&Files.Exe, Files.HasSave ? &Files.Save : nullptr}, Report);
  return 0;
}
