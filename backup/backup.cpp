// backup.cpp - keeping the game files in VELMORA.BAK before they are written, and putting
// them back
#include "backup/backup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "host/dir.h"
#include "host/file.h"
#include "host/hash.h"
#include "host/path.h"
#include "host/replace.h"
#include "host/store.h"

namespace {
const std::string &Separator() {
  static const std::string Sep = HostJoinPath("", "");
  return Sep;
}

std::string BackupFolder(const std::string &szGame) {
  return HostLocate(szGame, BackupFolderName);
}

// Path relative to the game directory, "/" between its parts, in the case found on disk.
std::string RelativeTo(const std::string &szGame, const std::string &Path) {
  const std::string Prefix = HostJoinPath(szGame, "");
  const size_t Start = Path.compare(0, Prefix.size(), Prefix) == 0 ? Prefix.size() : 0;
  std::string Relative;
  for (size_t At = Start; At < Path.size();) {
    if (Path.compare(At, Separator().size(), Separator()) == 0) {
      Relative += '/';
      At += Separator().size();
    } else {
      Relative += Path[At++];
    }
  }
  return Relative;
}

int MakeFolder(const std::string &Path, std::string &Reason) {
  if (HostMakeDirectory(Path)) return 1;
  const int Error = errno;
  if (HostIsDirectory(Path)) return 1;
  Reason = HostErrnoReason("cannot make the folder", Error);
  return 0;
}

// Makes the folders that RelativePath's file needs under Root.
int MakeParents(const std::string &Root, const std::string &RelativePath, std::string &Reason) {
  std::string Folder = Root;
  for (size_t Start = 0, Slash; (Slash = RelativePath.find('/', Start)) != std::string::npos;
       Start = Slash + 1) {
    Folder = HostJoinPath(Folder, RelativePath.substr(Start, Slash - Start));
    if (!MakeFolder(Folder, Reason)) return 0;
  }
  return 1;
}

ManifestEntry *FindEntry(Manifest &In, const std::string &RelativePath) {
  for (ManifestEntry &Entry : In.Entries)
    if (Entry.RelativePath == RelativePath) return &Entry;
  return nullptr;
}

std::string TimeNow() {
  const std::time_t Now = std::time(nullptr);
  char Text[32] = "";
  if (const std::tm *Utc = std::gmtime(&Now))
    std::strftime(Text, sizeof Text, "%Y-%m-%d %H:%M:%S UTC", Utc);
  return Text;
}

// A manifest as Path's content, replaced whole: beside it, synced, renamed over it.
int WriteManifest(const std::string &Path, const std::string &Text, std::string &Reason) {
  return HostReplaceFile(Path, std::vector<uint8_t>(Text.begin(), Text.end()), Reason);
}

// The new files of a batch, each beside its final name until all are synced.
struct Batch {
  std::vector<std::string> Beside, Final, Folders;
  std::vector<std::string> ToSync;
};

// Stages a copy (or a link, when LinkFrom holds the same content, or is staged with it) of File
// into the snapshot Folder and records it in Into. Its staged name goes to Staged.
int KeepInSnapshot(const std::string &Folder, const std::string &File, const ManifestEntry &Entry,
                   const std::string &LinkFrom, Manifest &Into, Batch &Files, std::string &Staged,
                   std::string &Reason) {
  if (!MakeParents(Folder, Entry.RelativePath, Reason)) return 0;
  const std::string Copy = PathUnder(Folder, Entry.RelativePath);
  std::string LinkReason;
  if (LinkFrom.empty() || !HostLinkBeside(LinkFrom, Copy, Staged, LinkReason)) {
    if (!HostCopyBeside(File, Copy, Staged, Reason)) return 0;
    Files.ToSync.push_back(Staged);
  }
  Files.Beside.push_back(Staged);
  Files.Final.push_back(Copy);
  const std::string Parent = Copy.substr(0, Copy.size() - HostBaseName(Copy).size());
  if (std::find(Files.Folders.begin(), Files.Folders.end(), Parent) == Files.Folders.end())
    Files.Folders.push_back(Parent);
  if (ManifestEntry *Old = FindEntry(Into, Entry.RelativePath))
    *Old = Entry;
  else
    Into.Entries.push_back(Entry);
  return 1;
}

// Syncs every staged file, renames each into place and syncs their folders; on failure removes
// what is still staged.
int CommitBatch(const Batch &Files, std::string &Reason) {
  int Done = HostSyncFiles(Files.ToSync, Reason);
  size_t Renamed = 0;
  while (Done && Renamed < Files.Beside.size()) {
    Done = HostRename(Files.Beside[Renamed], Files.Final[Renamed], Reason);
    if (Done) ++Renamed;
  }
  for (size_t i = Renamed; i < Files.Beside.size(); ++i)
    HostDelete(Files.Beside[i]);
  for (const std::string &Folder : Files.Folders)
    HostSyncDirectory(Folder);
  return Done;
}

// Keeps each of Paths that this run has not kept yet, in one batch: each copy synced and renamed
// into place, then each snapshot's manifest. Kept[i] tells whether Paths[i] is kept now.
void KeepFiles(BackupRun &Run, const std::string &szFileName, const std::string &szGame,
               const std::vector<std::string> &Paths, std::vector<int> &Kept) {
  Kept.assign(Paths.size(), 0);
  std::string Reason;
  const std::string Bak = BackupFolder(szGame);
  const std::string OriginalFolder = HostJoinPath(Bak, "ORIGINAL");
  if (!MakeFolder(Bak, Reason) || !MakeFolder(OriginalFolder, Reason)) return;
  if (!Run.OriginalRead) {
    Run.Original = Manifest{};
    ReadManifest(OriginalFolder, Run.Original);
    Run.OriginalRead = 1;
  }
  // The first batch of a run builds LAST.NEW, which then takes the place of the previous LAST.
  const std::string LastFolder = HostJoinPath(Bak, "LAST");
  const std::string NewFolder = HostJoinPath(Bak, "LAST.NEW");
  const std::string Folder = Run.Started ? LastFolder : NewFolder;
  if (!Run.Started) {
    HostRemoveTree(NewFolder);
    Run.Last = Manifest{szFileName, TimeNow(), {}};
    if (!MakeFolder(NewFolder, Reason)) return;
  }
  const Manifest OriginalBefore = Run.Original, LastBefore = Run.Last;
  Batch Files;
  int Added = 0, OriginalAdded = 0;
  for (size_t i = 0; i < Paths.size(); ++i) {
    ManifestEntry Now;
    Now.RelativePath = RelativeTo(szGame, Paths[i]);
    if (FindEntry(Run.Last, Now.RelativePath)) {
      Kept[i] = 1;
      continue;
    }
    if (!HostHashFile(Paths[i], Now.Hash, Now.Size, Reason)) continue;
    // ORIGINAL is written once per file and never replaced; LAST's copy of the same content is
    // another name of it.
    std::string Same;
    const ManifestEntry *First = FindEntry(Run.Original, Now.RelativePath);
    if (!First) {
      if (!KeepInSnapshot(OriginalFolder, Paths[i], Now, "", Run.Original, Files, Same, Reason))
        continue;
      ++OriginalAdded;
    } else if (First->Size == Now.Size && First->Hash == Now.Hash) {
      Same = PathUnder(OriginalFolder, Now.RelativePath);
    }
    std::string Staged;
    if (!KeepInSnapshot(Folder, Paths[i], Now, Same, Run.Last, Files, Staged, Reason)) continue;
    Kept[i] = 1;
    ++Added;
  }
  // A copy counts only once it is in place and its manifest names it.
  const int Done =
      CommitBatch(Files, Reason) &&
      (!OriginalAdded || WriteManifest(HostJoinPath(OriginalFolder, ManifestName),
                                       ManifestText(Run.Original), Reason)) &&
      (!Added || WriteManifest(HostJoinPath(Folder, ManifestName), ManifestText(Run.Last), Reason));
  if (!Done) {
    Run.Original = OriginalBefore;
    Run.Last = LastBefore;
    for (size_t i = 0; i < Paths.size(); ++i)
      Kept[i] = Kept[i] && FindEntry(Run.Last, RelativeTo(szGame, Paths[i])) != nullptr;
    return;
  }
  if (Run.Started || !Added) return;
  // The previous run's LAST goes only once this run's holds its first files.
  const std::string OldFolder = HostJoinPath(Bak, "LAST.OLD");
  HostRemoveTree(OldFolder);
  if ((HostExists(LastFolder) && !HostRename(LastFolder, OldFolder, Reason)) ||
      !HostRename(NewFolder, LastFolder, Reason)) {
    Run.Last = LastBefore;
    Kept.assign(Paths.size(), 0);
    return;
  }
  HostSyncDirectory(Bak);
  HostRemoveTree(OldFolder);
  Run.Started = 1;
}

// A dry run's test: the folders could be made and would take the copies.
int BackupPossible(const std::string &szGame) {
  const std::string Bak = BackupFolder(szGame);
  if (!HostExists(Bak)) return HostDirectoryTakesFiles(szGame);
  if (!HostDirectoryTakesFiles(Bak)) return 0;
  for (const char *Snapshot : {"ORIGINAL", "LAST"}) {
    const std::string Folder = HostJoinPath(Bak, Snapshot);
    if (HostExists(Folder) && !HostDirectoryTakesFiles(Folder)) return 0;
  }
  return 1;
}

std::vector<std::string> PathsOf(const std::vector<GameFileName> &Files) {
  std::vector<std::string> Paths;
  for (const GameFileName &File : Files)
    Paths.push_back(File.Path);
  return Paths;
}
} // namespace

int BackUpGameFiles(BackupRun &Run, Reporter &Report, const std::string &szFileName,
                    const std::string &szGame, const std::vector<GameFileName> &Files) {
  if (Run.NoBackup || Files.empty()) return 1;
  if (Run.DryRun) {
    if (BackupPossible(szGame)) return 1;
    Report.Say("Couldn't Back Up " + Files.front().Shown + "!\n\n");
    return 0;
  }
  std::vector<std::string> Paths = PathsOf(Files);
  if (!Run.Started)
    for (const std::string &Path : Run.Expected)
      if (std::find(Paths.begin(), Paths.end(), Path) == Paths.end()) Paths.push_back(Path);
  std::vector<int> Kept;
  KeepFiles(Run, szFileName, szGame, Paths, Kept);
  for (size_t i = 0; i < Files.size(); ++i)
    if (!Kept[i]) {
      Report.Say("Couldn't Back Up " + Files[i].Shown + "!\n\n");
      return 0;
    }
  return 1;
}

void ExpectGameFiles(BackupRun &Run, const std::vector<GameFileName> &Files) {
  Run.Expected = PathsOf(Files);
}

std::string SnapshotFolder(const std::string &szGame, const char *Snapshot) {
  return HostJoinPath(BackupFolder(szGame), Snapshot);
}

std::string PathUnder(const std::string &Root, const std::string &RelativePath) {
  std::string Path = Root;
  size_t Start = 0;
  for (size_t Slash; (Slash = RelativePath.find('/', Start)) != std::string::npos;
       Start = Slash + 1)
    Path = HostJoinPath(Path, RelativePath.substr(Start, Slash - Start));
  return HostJoinPath(Path, RelativePath.substr(Start));
}

std::string ManifestText(const Manifest &In) {
  std::string Text = "VELMORA backup: size, SHA-256, path in the game directory\n";
  if (!In.CarSet.empty()) Text += "car set: " + In.CarSet + "\n";
  if (!In.Time.empty()) Text += "time: " + In.Time + "\n";
  for (const ManifestEntry &Entry : In.Entries)
    Text += std::to_string(Entry.Size) + " " + Entry.Hash + " " + Entry.RelativePath + "\n";
  return Text;
}

int ReadManifest(const std::string &Folder, Manifest &Out) {
  const FilePtr File = HostOpen(HostJoinPath(Folder, ManifestName), "rb");
  if (!File) return 0;
  std::string Text;
  char Buffer[4096];
  for (size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, File.get())) > 0;)
    Text.append(Buffer, Got);
  if (std::ferror(File.get())) return 0;
  std::istringstream Lines(Text);
  std::string Line;
  if (!std::getline(Lines, Line) || Line.rfind("VELMORA backup", 0) != 0) return 0;
  Manifest Read;
  while (std::getline(Lines, Line)) {
    if (Line.rfind("car set: ", 0) == 0) {
      Read.CarSet = Line.substr(9);
      continue;
    }
    if (Line.rfind("time: ", 0) == 0) {
      Read.Time = Line.substr(6);
      continue;
    }
    const size_t First = Line.find(' ');
    const size_t Second = First == std::string::npos ? First : Line.find(' ', First + 1);
    if (Second == std::string::npos || Second + 1 >= Line.size()) return 0;
    ManifestEntry Entry;
    try {
      Entry.Size = std::stoll(Line.substr(0, First));
    } catch (...) {
      return 0;
    }
    Entry.Hash = Line.substr(First + 1, Second - First - 1);
    Entry.RelativePath = Line.substr(Second + 1);
    Read.Entries.push_back(Entry);
  }
  Out = Read;
  return 1;
}

// A path that names a file inside the game directory on every host: parts between "/" that are
// neither empty, "." nor "..", and hold no "\\" or ":" (Windows' separator and drive).
static int PlainRelativePath(const std::string &RelativePath) {
  size_t Start = 0;
  for (;;) {
    const size_t Slash = RelativePath.find('/', Start);
    const std::string Part = RelativePath.substr(Start, Slash - Start);
    if (Part.empty() || Part == "." || Part == ".." ||
        Part.find_first_of("\\:") != std::string::npos)
      return 0;
    if (Slash == std::string::npos) return 1;
    Start = Slash + 1;
  }
}

int VerifySnapshot(const std::string &Folder, const std::vector<ManifestEntry> &Entries,
                   std::string &Reason) {
  // A manifest could name any path; a restore writes only inside the game directory.
  for (const ManifestEntry &Entry : Entries)
    if (!PlainRelativePath(Entry.RelativePath)) {
      Reason = ManifestName + std::string(" names ") + Entry.RelativePath +
               ", which is not a file inside the game directory";
      return 0;
    }
  for (const ManifestEntry &Entry : Entries) {
    std::string Hash, Why;
    int64_t Size = 0;
    if (!HostHashFile(PathUnder(Folder, Entry.RelativePath), Hash, Size, Why)) {
      Reason = "the backup of " + Entry.RelativePath + " is missing or unreadable (" + Why + ")";
      return 0;
    }
    if (Size != Entry.Size || Hash != Entry.Hash) {
      Reason =
          "the backup of " + Entry.RelativePath + " is damaged: it does not match " + ManifestName;
      return 0;
    }
  }
  return 1;
}

int RestoreSnapshot(const std::string &Folder, const std::string &szGame,
                    const std::vector<ManifestEntry> &Entries, std::string &Reason) {
  Batch Files;
  for (const ManifestEntry &Entry : Entries) {
    const std::string Target = PathUnder(szGame, Entry.RelativePath);
    HostMakeWritable(Target);
    std::string Staged;
    if (!HostCopyBeside(PathUnder(Folder, Entry.RelativePath), Target, Staged, Reason)) {
      Reason = Entry.RelativePath + ": " + Reason;
      for (const std::string &Beside : Files.Beside)
        HostDelete(Beside);
      return 0;
    }
    Files.Beside.push_back(Staged);
    Files.Final.push_back(Target);
    Files.ToSync.push_back(Staged);
    const std::string Parent = Target.substr(0, Target.size() - HostBaseName(Target).size());
    if (std::find(Files.Folders.begin(), Files.Folders.end(), Parent) == Files.Folders.end())
      Files.Folders.push_back(Parent);
  }
  return CommitBatch(Files, Reason);
}
