// install.cpp - the install run: identification, the data patch, the pictures, the verdict
#include "commands/install.h"

#include <cstdio>
#include <vector>

#include "artwork/convert.h"
#include "backup/backup.h"
#include "carset/identify.h"
#include "carset/layout.h"
#include "commands/install_run.h"
#include "game/patch.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"
#include "host/spawn.h"
#include "host/store.h"
#include "report/services.h"

namespace {
// The JAM files that the pictures of this run go into, kept with the first file the run writes.
void ExpectJams(InstallRun &Run, int Tyres) {
  std::vector<GameFileName> Jams;
  for (int Index = 0; Index < BitmapCount; ++Index) {
    const bool Asked = Index < CarCount       ? Run.Options.PatchCars
                       : Index == HelmetIndex ? Run.Options.PatchHelmets
                                              : Tyres;
    const std::string &Path = Run.JamPaths[static_cast<size_t>(Index)];
    if (Asked && HostIsRegularFile(Path)) Jams.push_back({JamShown(Run.szGame, Index), Path});
  }
  ExpectGameFiles(Run.Backup, Jams);
}

// The pictures need the converter and a folder that takes the temporary BMPs; said once, with
// the fix, before anything is written. The converter's path, "" when not usable.
std::string UsableConverter(const std::string &TempFolder, Reporter &Report) {
  std::vector<std::string> PassedOver;
  std::string Converter = HostFindProgram("GP2JAM", &PassedOver);
  for (const std::string &Line : PassedOver)
    Report.Say(Line + "\n");
  if (Converter.empty()) {
    const std::string Beside = HostProgramDirectory();
    Report.Say("No converter: put gp2jam in the working directory as GP2JAM, or beside velmora "
               "(looked in ." +
               std::string(Beside.empty() ? "" : " and ") + Beside + ")\n\n");
    return "";
  }
  if (!HostDirectoryTakesFiles(TempFolder)) {
    Report.Say(TempFolder == "."
                   ? "The working directory takes no new file, and the pictures go through it: "
                     "run velmora from a folder you can write to, or leave the pictures out with "
                     "-C -H -T\n\n"
                   : "The folder for the temporary pictures, " + TempFolder +
                         ", takes no new file\n\n");
    return "";
  }
  return Converter;
}

// The options as the run's record shows them: the letters that leave something out or fix.
std::string OptionsText(const InstallOptions &Options) {
  std::string Text;
  const std::pair<int, const char *> Letters[] = {
      {!Options.PatchData, "-D"},    {!Options.PatchGameSettings, "-G"}, {!Options.PatchCars, "-C"},
      {!Options.PatchHelmets, "-H"}, {!Options.PatchTyres, "-T"},        {Options.FixGreens, "-F"}};
  for (const auto &[On, Letter] : Letters)
    if (On) Text += (Text.empty() ? "" : " ") + std::string(Letter);
  return Text;
}

InstallResult Ended(InstallEnd End) {
  InstallResult Result;
  Result.End = End;
  return Result;
}

void Outcome(InstallRun &Run, InstallResult &Result, const std::string &Shown, int Patched,
             int Changed) {
  const FileOutcome Done{Shown, !Patched             ? FileNotPatched
                                : Run.Options.DryRun ? FileWouldPatch
                                : Changed            ? FilePatched
                                                     : FileUnchanged};
  Result.Files.push_back(Done);
  Run.Report.File(Done);
}

// The picture of Index, its outcome recorded.
void Export(InstallRun &Run, InstallResult &Result, int Index) {
  const int Patched = ConvertBitmap(Run, Index);
  if (Run.Interrupted) return;
  if (!Patched) Result.NotAllPatched = 1;
  Outcome(Run, Result, JamShown(Run.szGame, Index), Patched, !Run.JamUnchanged);
}
} // namespace

InstallResult Install(const InstallRequest &Request, Reporter &Report) {
  const InstallOptions &Options = Request.Options;
  const CarSet &Set = *Request.Set;
  std::string Message;
  if (CheckAndGetCarSetVersion(Set, Request.Read, &Message) == 0) {
    Report.Say(Message);
    Report.Say("Error Reading Car Set File!\n\n");
    return Ended(InstallEndedWithUsage);
  }
  const int Patching = Options.PatchData || Options.PatchGameSettings;
  const int Tyres = Options.PatchTyres && Set.DirectoryRead && Set.Directory.HasTyres;
  std::string Converter;
  if (Options.PatchCars || Options.PatchHelmets || Tyres) {
    Converter = UsableConverter(Request.TempFolder, Report);
    if (Converter.empty()) return Ended(InstallRefused);
  }

  BackupRun Backup;
  Backup.Game = Request.Game;
  Backup.NoBackup = Options.NoBackup;
  Backup.DryRun = Options.DryRun;
  Backup.Options = OptionsText(Options);
  Backup.CarSet = Set.Path;
  InstallRun Run{.Set = Set,
                 .szGame = Request.Game,
                 .Options = Options,
                 .Backup = Backup,
                 .Report = Report,
                 .Cancelled = Request.Cancelled,
                 .Converter = Converter,
                 .Convert = Request.Convert,
                 .TempFolder = Request.TempFolder};
  if (!Run.Convert) Run.Convert = HostSpawnProgram;
  // Telling a JAM that the converter left as it was costs a read of it before and after: only
  // the quiet lines, which name the files that changed, need it.
  Run.CompareJams = Options.Quiet;
  Run.JamPaths = LocateJams(Request.Game);
  InstallResult Result;
  const auto Interrupted = [&] {
    Result.End = InstallInterrupted;
    SettleJams(Run);
    FinishBackupRun(Backup, Report, Result.Files);
    Result.BackupsMade = Backup.Started;
    Report.Say("Interrupted: the game files are as they were, or as a finished run leaves "
               "them.\n");
    if (Result.BackupsMade)
      Report.Say("Run \"velmora --restore " + Request.Game + "\" to undo this run.\n\n");
    return Result;
  };
  // Stopped before the store is touched, nothing at all has changed.
  if (StopHere(Run)) return Interrupted();
  const int Writing = Patching || Options.PatchCars || Options.PatchHelmets || Tyres;
  // A folder without GP2.EXE is no installation: refused as the data patch refuses it, and
  // before the store, which would otherwise be made in it.
  const std::string szExe = HostJoinPath(Request.Game, "GP2.EXE");
  if (Writing && (Patching || !Options.NoBackup) && !HostIsRegularFile(HostLocatePath(szExe))) {
    ErrorCouldntOpenFile(Report, szExe);
    return Ended(InstallEndedWithUsage);
  }
  // Locked before the first read of a game file, when there is one to write.
  if (Writing && !OpenBackupRun(Backup, Report)) return Ended(InstallRefused);
  // What killed runs left on the pictures' way, removed under the lock before the names are
  // taken, so that the BMPs take their own names again.
  if (!Converter.empty() && !Options.DryRun) RemoveTemporaryBmpLeftovers(Request.TempFolder);
  HostListDirectory(Request.TempFolder, &Run.WorkNames);
  ExpectJams(Run, Tyres);
  if (StopHere(Run)) return Interrupted();
  if (Patching) {
    const int Patched = PatchGameFiles(Run);
    if (Patched == PatchVersionUnknown) return Ended(InstallEndedWithUsage);
    if (StopHere(Run)) return Interrupted();
    if (Patched) {
      if (!Options.DryRun) Report.Say("Data File(s) Patched!\n\n");
    } else {
      Report.Say("Error Patching Data File(s)!\n\n");
      Result.NotAllPatched = 1;
    }
    Result.DataPatched = Patched;
    for (const InstallRun::DataFile &File : Run.DataFiles)
      Outcome(Run, Result, File.Shown, Patched, File.Changed);
  }
  if (Options.PatchCars)
    for (int Index = 0; Index < CarCount; ++Index) {
      if (StopHere(Run)) return Interrupted();
      Export(Run, Result, Index);
    }
  if (StopHere(Run)) return Interrupted();
  if (Options.PatchHelmets) Export(Run, Result, HelmetIndex);
  if (Options.PatchTyres) {
    // Only the data patch reads the car set's directory, and with it whether it has tyres.
    if (!Patching) PatchGameFiles(Run);
    if (Tyres && Run.DirectoryReached)
      for (int Index = FirstTyreIndex; Index < BitmapCount; ++Index) {
        if (StopHere(Run)) return Interrupted();
        Export(Run, Result, Index);
      }
  }

  if (StopHere(Run)) return Interrupted();
  SettleJams(Run);
  const int NothingChanged = FinishBackupRun(Backup, Report, Result.Files);
  Result.BackupsMade = Backup.Started;
  Result.RecordNotCompleted = Backup.NotCompleted;
  Report.Banner();
  if (Options.DryRun) {
    Report.Print(Result.NotAllPatched ? "The real run would not patch all of the game files: the "
                                        "reasons are on standard error.\n"
                                      : "The real run would patch all that is asked for.\n");
    return Result;
  }
  if (Result.NotAllPatched || Result.RecordNotCompleted) {
    if (Result.NotAllPatched) Report.Say("VELMORA Failed to Patch all of the Game Files!\n\n");
    if (Result.BackupsMade)
      Report.Say("Run \"velmora --restore " + Request.Game + "\" to undo this run.\n\n");
    if (Result.NotAllPatched) Report.Usage();
    return Result;
  }
  if (NothingChanged)
    Report.Say("Nothing changed: " + Request.Game + " already holds this car set.\n\n");
  Report.Say("All Game Files Have Been Patched Successfully!\n\n");
  return Result;
}
