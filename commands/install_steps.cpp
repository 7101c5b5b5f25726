// install_steps.cpp - the install run's two steps: the data patch and one picture, each
// planned, kept in the store, then written
#include <cerrno>
#include <cstring>

#include "artwork/convert.h"
#include "commands/install_run.h"
#include "game/patch.h"
#include "host/file.h"
#include "host/folder.h"
#include "host/path.h"
#include "report/services.h"

namespace {
// A game file as the record plans it: each run that changes a byte, with its old bytes. A file
// whose runs cannot be read is kept whole.
PlannedFile PlannedPatch(const GameFilePlan &File, const std::vector<std::string> &Unshared) {
  PlannedFile Planned{File.Shown, File.Path, FileChange::Patched, {}};
  for (const std::string &Name : Unshared)
    if (HostSameName(HostBaseName(File.Path), Name)) Planned.Unshared = true;
  if (File.Error) Planned.How = FileChange::Rewritten;
  for (const GameByteRun &Run : File.Runs)
    if (Run.New != Run.Old) Planned.Ranges.push_back({Run.Offset, Run.Old});
  return Planned;
}

// No JAM is near this: a converter's result larger than this is no JAM.
constexpr int64_t JamFileLimit = 16 << 20;

// The JAM's private copy for the converter: staged beside it under the temporary name, so that
// the converter never writes the game's file, whatever it does or however it ends; the backup's
// hard link keeps the old file. Removed again on every way out that does not commit it.
HostError StagePrivateJam(const HostFolder &Jams, const std::string &Leaf, HostStagedFile &Copy) {
  if (HostError Error = HostStageCopyAt(Jams, Leaf, Jams, Leaf, HostReplaceMode::ReplaceRegular,
                                        Copy, HostStageUse::Scratch))
    return Error;
  return HostReleaseStaged(Copy);
}

// The converter's result taken back, checked (a regular file, not empty, within the limit),
// synced and renamed over the game's JAM; the folder is synced once after the last picture
// (SettleJams). Its bytes in Result for the comparison, when Compare asks for them.
HostError CommitPrivateJam(const HostFolder &Jams, HostStagedFile &Copy, int Compare,
                           std::vector<uint8_t> &Result) {
  if (HostError Error = HostReclaimStaged(Copy)) return Error;
  HostFileInfo Info;
  if (HostError Error = HostFileInfoAt(Jams, Copy.Beside, Info)) return Error;
  if (Info.Kind != HostPathKind::Regular || Info.Size <= 0 || Info.Size > JamFileLimit)
    return HostFail(HostErrorKind::Damaged, "the converter left no JAM file in its place");
  if (Compare)
    if (HostError Error = HostReadFileAt(Jams, Copy.Beside, JamFileLimit, Result)) return Error;
  if (HostError Error = HostSyncStaged({&Copy})) return Error;
  return HostCommitStaged(Copy);
}

// The data files that another folder shares, as a copy of the installation made with hard links
// (cp -al) shares them, each get a file of their own before the patch writes in place: the same
// bytes staged beside it, synced and renamed over it, so that the other installation stays as
// it is. Their names go into Run.Unshared. 0 after the reason when one cannot be made.
int UnshareDataFiles(InstallRun &Run) {
  HostFolder Game;
  if (HostOpenFolder(Run.szGame, Game)) return 1; // the patch says what it cannot open
  for (const char *Name : {"GP2.EXE", "F1GSTATE.SAV"}) {
    const std::string Leaf = HostLocateAt(Game, Name);
    HostFileInfo Info;
    if (HostFileInfoAt(Game, Leaf, Info) || Info.Kind != HostPathKind::Regular || Info.Links < 2)
      continue;
    HostStagedFile Own;
    HostError Error = HostStageCopyAt(Game, Leaf, Game, Leaf, HostReplaceMode::ReplaceRegular, Own);
    if (!Error) Error = HostSyncStaged({&Own});
    if (!Error) Error = HostCommitStaged(Own);
    if (!Error) Error = HostSyncFolder(Game);
    const std::string Shown = HostJoinPath(Run.szGame, Name);
    if (Error) {
      Run.Report.Say(Shown +
                     ": shared with another folder, and no copy of its own could be "
                     "made: " +
                     Error.Why + "\n");
      ErrorCouldntOpenFile(Run.Report, Shown);
      return 0;
    }
    Run.Unshared.push_back(Name);
  }
  return 1;
}
} // namespace

int PatchGameFiles(InstallRun &Run) {
  const CarSet &Set = Run.Set;
  const InstallOptions &Options = Run.Options;
  if (Set.Form == 0) return 0;
  // Neither asked for: only the car set's directory is read, for its tyres.
  if (!Options.PatchData && !Options.PatchGameSettings) {
    Run.DirectoryReached = 1;
    if (Set.DirectoryRead) return 1;
    Run.Report.Say(Set.Path + " - File is Damaged!\n");
    return 0;
  }
  if (!Options.DryRun && !UnshareDataFiles(Run)) return 0;
  DataFiles Files;
  const int Opened = OpenDataFiles(Run.szGame, Options.DryRun, Run.Report, Files);
  if (Opened != 1) return Opened;
  Run.DirectoryReached = 1;
  DataPatch Patch;
  if (!PlanDataPatch(Set, Options, Files, Run.Report, Patch)) return 0;
  for (const GameFilePlan &File : Patch.Files)
    Run.DataFiles.push_back({File.Shown, PlanChanges(File)});

  // Both are kept before either is written: the record takes the bytes the patch is about to
  // write over, the save file's trailer among them.
  std::vector<PlannedFile> Kept;
  for (const GameFilePlan &File : Patch.Files)
    Kept.push_back(PlannedPatch(File, Run.Unshared));
  if (!BackUpFiles(Run.Backup, Run.Report, Set.Path, Kept)) return 0;

  if (Options.DryRun) {
    ReportDataPatch(Files, Patch, Run.Report);
    return Patch.Result;
  }
  return ApplyDataPatch(Files, Patch, Run.Report) && Patch.Result;
}

namespace {
// A dry run's export: the checks of the real one, and the JAM file named on standard output
// instead of the converter run; no temporary BMP.
int CheckBitmap(InstallRun &Run, int Index) {
  const std::string Name = szJams[static_cast<size_t>(Index)];
  if (!CarSetBytesAt(Run.Set, LocateBitmap(Run.Set.Directory, Index))) return 0;
  const std::string &szJamPath = Run.JamPaths[static_cast<size_t>(Index)];
  if (!JamUsable(szJamPath, 1)) {
    ErrorCouldntOpenFile(Run.Report, Name + ".JAM");
    return 0;
  }
  if (!BackUpGameFiles(Run.Backup, Run.Report, Run.Set.Path, Run.szGame,
                       {{JamShown(Run.szGame, Index), szJamPath}}))
    return 0;
  Run.Report.Print(JamShown(Run.szGame, Index) + " would go to the converter\n");
  return 1;
}

// A picture whose JAM could not be staged or taken back: the reason, the JAM left as it was,
// the temporary BMP (when there is one still) deleted.
int Refuse(InstallRun &Run, int Index, const std::string &szBmpName, const HostError &Error) {
  if (!szBmpName.empty()) HostDelete(szBmpName);
  Run.Report.Say(JamShown(Run.szGame, Index) + ": " + Error.Why + "\n");
  Run.Report.Say("Error Patching " + std::string(szJams[static_cast<size_t>(Index)]) + ".JAM!\n\n");
  return 0;
}
} // namespace

int ConvertBitmap(InstallRun &Run, int Index) {
  Run.JamUnchanged = 0;
  if (Run.Set.Form != 160 && Run.Set.Form != 120) return 0;
  if (Index < 0 || Index >= BitmapCount) return 0;
  const std::string Name = szJams[static_cast<size_t>(Index)];

  if (Run.Options.DryRun) return CheckBitmap(Run, Index);

  std::vector<uint8_t> Bmp;
  if (!BitmapFileBytes(Run.Set, Index, Run.Options.FixGreens, &Bmp)) return 0;
  std::string szBmpName;
  int Error = 0;
  if (!WriteTemporaryBmp(Run.TempFolder, Name, Run.WorkNames, Bmp, &szBmpName, &Error)) {
    // After an interrupt nothing more is said.
    if (!StopHere(Run))
      Run.Report.Say("Error Writing " + (szBmpName.empty() ? Name + ".BMP" : szBmpName) + ": " +
                     std::strerror(Error) + "\n\n");
    return 0;
  }
  // Every way out from here deletes the temporary BMP, and the note beside it goes with Note.
  HostStagedFile Note;
  NoteTemporaryBmp(Run.TempFolder, szBmpName, Bmp, Note);
  const std::string &szJamPath = Run.JamPaths[static_cast<size_t>(Index)];
  if (StopHere(Run) || !JamUsable(szJamPath, 0)) {
    HostDelete(szBmpName);
    if (!Run.Interrupted) ErrorCouldntOpenFile(Run.Report, Name + ".JAM");
    return 0;
  }
  if (!BackUpGameFiles(Run.Backup, Run.Report, Run.Set.Path, Run.szGame,
                       {{JamShown(Run.szGame, Index), szJamPath}})) {
    HostDelete(szBmpName);
    return 0;
  }

  // GAMEJAMS is opened once, by the first picture, and every later one goes through that handle.
  if (!Run.JamFolder.IsOpen()) {
    HostFolder Game;
    if (HostError Error = HostOpenFolder(Run.szGame, Game))
      return Refuse(Run, Index, szBmpName, Error);
    if (HostError Error =
            HostOpenFolderBeneath(Game, HostLocateAt(Game, "GAMEJAMS"), Run.JamFolder))
      return Refuse(Run, Index, szBmpName, Error);
  }
  const std::string Leaf = HostLocateAt(Run.JamFolder, Name + ".JAM");
  std::vector<uint8_t> Before;
  if (Run.CompareJams) (void)HostReadFileAt(Run.JamFolder, Leaf, JamFileLimit, Before);
  HostStagedFile Copy;
  if (HostError Error = StagePrivateJam(Run.JamFolder, Leaf, Copy))
    return Refuse(Run, Index, szBmpName, Error);
  std::string WhyNotStarted;
  const int SpawnRet = Run.Convert(
      Run.Converter, {"-B" + szBmpName, "-J" + HostPathIn(Run.JamFolder, Copy.Beside), "-Y"},
      &WhyNotStarted);
  // Clears the converter's output away; after an interrupt nothing more is said.
  if (!StopHere(Run)) Run.Report.Banner();
  HostDelete(szBmpName);
  if (Run.Interrupted) return 0;
  if (SpawnRet == -1)
    Run.Report.Say("The converter " + (Run.Converter.empty() ? "GP2JAM" : Run.Converter) +
                   " did not run: " + WhyNotStarted + "\n");
  if (SpawnRet != 0) {
    Run.Report.Say("Error Patching " + Name + ".JAM!\n\n");
    return 0;
  }
  std::vector<uint8_t> After;
  if (HostError Error = CommitPrivateJam(Run.JamFolder, Copy, Run.CompareJams, After))
    return Refuse(Run, Index, "", Error);
  Run.JamsRenamed = 1;
  Run.JamUnchanged = Run.CompareJams && !Before.empty() && After == Before;
  Run.Report.Say(Name + ".JAM Patched!\n\n");
  return 1;
}

void SettleJams(InstallRun &Run) {
  if (!Run.JamsRenamed) return;
  Run.JamsRenamed = 0;
  if (HostError Error = HostSyncFolder(Run.JamFolder))
    Run.Report.Say(Run.JamFolder.Path + ": " + Error.Why + "\n\n");
}
