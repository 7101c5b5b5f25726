// folder.cpp - folders resolved once on a POSIX host: openat with O_NOFOLLOW for every
// component, fstatat without following, renameat within the folder's own descriptor
#include "host/folder.h"
#include "host/folder_parts.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "host/path.h"
#include "host/posix/fd.h"

namespace {
HostErrorKind KindOf(int Error) {
  switch (Error) {
  case ENOENT:
    return HostErrorKind::NotFound;
  case ELOOP:
    return HostErrorKind::Link;
  case ENOTDIR:
  case EISDIR:
    return HostErrorKind::NotRegular;
  case EEXIST:
  case ENOTEMPTY:
    return HostErrorKind::Exists;
  case EBUSY:
  case ETXTBSY:
    return HostErrorKind::Busy;
  default:
    return HostErrorKind::Io;
  }
}

HostError Errno(const char *What, int Error) {
  return HostFail(KindOf(Error), HostErrnoReason(What, Error));
}

int FdOf(const HostFolder &Folder) {
  return static_cast<int>(Folder.Handle);
}

HostPathKind KindOfMode(mode_t Mode) {
  if (S_ISREG(Mode)) return HostPathKind::Regular;
  if (S_ISDIR(Mode)) return HostPathKind::Directory;
  if (S_ISLNK(Mode)) return HostPathKind::Link;
  if (S_ISFIFO(Mode)) return HostPathKind::Fifo;
  if (S_ISCHR(Mode) || S_ISBLK(Mode)) return HostPathKind::Device;
  return HostPathKind::Other; // a socket
}

HostPathKind KindAt(int Dir, const std::string &Name, struct stat *St = nullptr) {
  struct stat Own;
  struct stat &Use = St ? *St : Own;
  if (fstatat(Dir, Name.c_str(), &Use, AT_SYMLINK_NOFOLLOW) != 0) return HostPathKind::Missing;
  return KindOfMode(Use.st_mode);
}

// The folder Name in Dir, never through a link; Shown names it in a reason.
HostError OpenChild(int Dir, const std::string &Name, const std::string &Shown, HostFd &Child) {
  const int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  Child = HostFd(openat(Dir, Name.c_str(), Flags));
  // A folder that may be passed through but not listed still leads to what is below it.
  if (Child.Value < 0 && errno == EACCES)
    Child = HostFd(openat(Dir, Name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (Child.Value >= 0) return {};
  const int Error = errno;
  if (Error == ELOOP || Error == ENOTDIR || Error == ENOENT)
    return HostNotWhatIsNeeded(KindAt(Dir, Name), Shown, "a folder");
  return Errno(("cannot open " + Shown).c_str(), Error);
}

// The folder holding the last part of Relative below Root, opened component by component, and
// that last part's name. A Relative that names Root itself gives an empty Leaf. Above, when
// asked for, gets the parent's path for messages.
HostError OpenParent(const HostFolder &Root, const std::string &Relative, HostFd &Parent,
                     std::string &Leaf, std::string *Above = nullptr) {
  std::vector<std::string> Parts;
  if (HostError Error = HostRelativeParts(Relative, Parts)) return Error;
  Leaf = Parts.empty() ? std::string() : Parts.back();
  if (Above) *Above = HostPathIn(Root, HostJoinParts(Parts, Parts.empty() ? 0 : Parts.size() - 1));
  Parent = HostFd(fcntl(FdOf(Root), F_DUPFD_CLOEXEC, 0));
  if (Parent.Value < 0) return Errno("cannot open the folder", errno);
  for (size_t i = 0; i + 1 < Parts.size(); ++i) {
    HostFd Child;
    if (HostError Error = OpenChild(Parent.Value, Parts[i], HostJoinParts(Parts, i + 1), Child))
      return Error;
    Parent = std::move(Child);
  }
  return {};
}

// The regular file Leaf in Dir opened with Flags, never through a link, never waiting on a FIFO
// or a device: refused by its kind before it is opened, and checked again once it is open.
HostError OpenRegular(int Dir, const std::string &Leaf, int Flags, HostFd &File, struct stat &St) {
  if (Leaf.empty()) return HostNotAFile();
  const HostPathKind Kind = KindAt(Dir, Leaf, &St);
  if (Kind != HostPathKind::Regular) return HostNotWhatIsNeeded(Kind, "it", "a regular file");
  File = HostFd(openat(Dir, Leaf.c_str(), Flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (File.Value < 0) {
    const int Error = errno;
    if (Error == ELOOP) return HostNotWhatIsNeeded(HostPathKind::Link, "it", "a regular file");
    return Errno("cannot open", Error);
  }
  if (fstat(File.Value, &St) != 0) return Errno("cannot read", errno);
  if (!S_ISREG(St.st_mode))
    return HostNotWhatIsNeeded(KindOfMode(St.st_mode), "it", "a regular file");
  if (fcntl(File.Value, F_SETFL, fcntl(File.Value, F_GETFL) & ~O_NONBLOCK) != 0)
    return Errno("cannot open", errno);
  return {};
}

// What Mode asks of what stands under Leaf in Dir now; St holds its status when it exists.
HostError CheckTarget(int Dir, const std::string &Leaf, HostReplaceMode Mode, int &Exists,
                      struct stat &St) {
  if (Leaf.empty()) return HostNotAFile();
  const HostPathKind Kind = KindAt(Dir, Leaf, &St);
  Exists = Kind != HostPathKind::Missing;
  if (!Exists) return {};
  if (Mode == HostReplaceMode::CreateOnly)
    return HostFail(HostErrorKind::Exists, "it exists already");
  if (Kind != HostPathKind::Regular) return HostNotWhatIsNeeded(Kind, "it", "a regular file");
  // The mark is checked itself because the system grants everything to root, and a file its
  // user marked read-only is refused even then.
  if (Mode == HostReplaceMode::ReplaceWritable &&
      ((St.st_mode & S_IWUSR) == 0 || faccessat(Dir, Leaf.c_str(), W_OK, 0) != 0))
    return HostFail(HostErrorKind::Refused,
                    "not writable (it is read-only or its permissions forbid writing)");
  return {};
}

// A new, empty file beside Leaf in Dir under a name nobody else uses, for its owner alone until
// it is given its mode.
HostError CreateBeside(int Dir, const std::string &Leaf, HostStagedFile &Staged) {
  int Error = EEXIST;
  for (int Attempt = 0; Attempt < 100 && Error == EEXIST; ++Attempt) {
    const std::string Name = HostNextBesideName(Leaf);
    const int File =
        openat(Dir, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (File >= 0) {
      Staged.File = File;
      Staged.Beside = Name;
      return {};
    }
    Error = errno;
  }
  return Errno("cannot write a new file beside it", Error);
}

// A new, empty file in Dir with no name yet, for its owner alone, its name beside Leaf only
// reserved; 0 where the file system has no such files (the caller then makes a named one).
int CreateUnnamed(int Dir, const std::string &Leaf, HostStagedFile &Staged) {
  const int File = openat(Dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (File < 0) return 0;
  Staged.File = File;
  Staged.Beside = HostNextBesideName(Leaf);
  Staged.Unnamed = 1;
  return 1;
}

// Gives an unnamed staged file its name beside the target, a fresh one should another file have
// taken the reserved name.
HostError NameUnnamed(int Dir, HostStagedFile &Staged) {
  const std::string Open = "/proc/self/fd/" + std::to_string(Staged.File);
  int Error = EEXIST;
  for (int Attempt = 0; Attempt < 100 && Error == EEXIST; ++Attempt) {
    if (Attempt) Staged.Beside = HostNextBesideName(Staged.Name);
    if (linkat(AT_FDCWD, Open.c_str(), Dir, Staged.Beside.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        linkat(static_cast<int>(Staged.File), "", Dir, Staged.Beside.c_str(), AT_EMPTY_PATH) == 0) {
      Staged.Unnamed = 0;
      return {};
    }
    Error = errno;
  }
  return Errno("cannot write a new file beside it", Error);
}

// The steps every staged file shares: the target checked, a new file made beside it, Fill
// writing its content, then the owner and mode of the file it replaces (else Fallback's mode).
template <typename Content>
HostError Stage(const HostFolder &Root, const std::string &Relative, HostReplaceMode Mode,
                HostStagedFile &Staged, mode_t Fallback, Content Fill, int Unnamed = 0,
                HostStageUse Use = HostStageUse::Kept) {
  HostFd Parent;
  std::string Leaf, Above;
  if (HostError Error = OpenParent(Root, Relative, Parent, Leaf, &Above)) return Error;
  int Exists = 0;
  struct stat Old;
  if (HostError Error = CheckTarget(Parent.Value, Leaf, Mode, Exists, Old)) return Error;
  HostStagedFile New;
  New.Folder.Handle = Parent.Release();
  New.Folder.Path = Above;
  New.Name = Leaf;
  New.Mode = Mode;
  if (!Unnamed || !CreateUnnamed(static_cast<int>(New.Folder.Handle), Leaf, New))
    if (HostError Error = CreateBeside(static_cast<int>(New.Folder.Handle), Leaf, New))
      return Error;
  const int File = static_cast<int>(New.File);
  int Error = Fill(File);
  if (!Error && Exists) {
    // Only root may give the file back to its owner; anyone else already is the owner. The
    // mode comes after, as a change of owner may clear some of its bits.
    [[maybe_unused]] const int Ignored = fchown(File, Old.st_uid, Old.st_gid);
    if (fchmod(File, Old.st_mode & 07777) != 0) Error = errno;
  } else if (!Error && fchmod(File, Fallback) != 0) {
    Error = errno;
  }
  // The disk starts on it now, while the next files are written; HostSyncStaged waits for it.
  if (!Error && Use == HostStageUse::Kept) sync_file_range(File, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (Error) return Errno("cannot write", Error); // New removes what it made
  Staged = std::move(New);
  return {};
}

mode_t UmaskMode() {
  return static_cast<mode_t>(0666 & ~HostUmask());
}

HostError FsyncOne(int File) {
  return fsync(File) == 0 ? HostError() : Errno("cannot write", errno);
}
} // namespace

std::string HostNextBesideName(const std::string &Name) {
  static std::atomic<unsigned long> Made{0};
  return HostBesideName(Name, static_cast<unsigned long>(getpid()), Made.fetch_add(1));
}

void HostCloseFolderHandle(intptr_t Handle) {
  if (Handle != -1) close(static_cast<int>(Handle));
}

HostError HostOpenFolderNamed(const std::string &Path, const char *What, HostFolder &Folder) {
  Folder = HostFolder();
  const int Fd = open(Path.empty() ? "." : Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) {
    const int Error = errno;
    struct stat St;
    if (Error == ENOTDIR && stat(Path.c_str(), &St) == 0)
      return HostNotWhatIsNeeded(KindOfMode(St.st_mode), "it", "a folder");
    return Errno(What, Error);
  }
  Folder.Handle = Fd;
  Folder.Path = Path;
  return {};
}

HostError HostOpenFolderBeneath(const HostFolder &Root, const std::string &Relative,
                                HostFolder &Folder) {
  HostFd Parent;
  std::string Leaf;
  if (HostError Error = OpenParent(Root, Relative, Parent, Leaf)) return Error;
  if (!Leaf.empty()) {
    HostFd Child;
    if (HostError Error = OpenChild(Parent.Value, Leaf, "it", Child)) return Error;
    Parent = std::move(Child);
  }
  // Root may be Folder itself: it is replaced only now.
  HostFolder Opened;
  Opened.Handle = Parent.Release();
  Opened.Path = HostPathIn(Root, Relative);
  Folder = std::move(Opened);
  return {};
}

HostError HostMakeFolderAt(const HostFolder &Root, const std::string &Relative, int Private,
                           HostFolder &Made) {
  HostFd Parent;
  std::string Leaf;
  if (HostError Error = OpenParent(Root, Relative, Parent, Leaf)) return Error;
  if (!Leaf.empty() && mkdirat(Parent.Value, Leaf.c_str(), Private ? 0700 : 0777) != 0 &&
      errno != EEXIST)
    return Errno("cannot make the folder", errno);
  HostFd Child;
  if (Leaf.empty())
    Child = std::move(Parent);
  else if (HostError Error = OpenChild(Parent.Value, Leaf, "it", Child))
    return Error;
  HostFolder Opened;
  Opened.Handle = Child.Release();
  Opened.Path = HostPathIn(Root, Relative);
  Made = std::move(Opened);
  return {};
}

HostError HostFileInfoAt(const HostFolder &Folder, const std::string &Relative,
                         HostFileInfo &Info) {
  Info = HostFileInfo();
  HostFd Parent;
  std::string Leaf;
  if (HostError Error = OpenParent(Folder, Relative, Parent, Leaf)) return Error;
  struct stat St;
  const int Got = Leaf.empty() ? fstat(Parent.Value, &St)
                               : fstatat(Parent.Value, Leaf.c_str(), &St, AT_SYMLINK_NOFOLLOW);
  if (Got != 0) return errno == ENOENT ? HostError() : Errno("cannot read", errno);
  Info.Kind = KindOfMode(St.st_mode);
  Info.Size = static_cast<int64_t>(St.st_size);
  Info.Links = static_cast<uint64_t>(St.st_nlink);
  Info.Mode = static_cast<uint32_t>(St.st_mode & 07777);
  Info.ReadOnly = (St.st_mode & S_IWUSR) == 0;
  Info.Volume = static_cast<uint64_t>(St.st_dev);
  Info.Index = static_cast<uint64_t>(St.st_ino);
  return {};
}

HostError HostListFolder(const HostFolder &Folder, std::vector<std::string> &Names) {
  Names.clear();
  struct DirCloser {
    void operator()(DIR *D) const { closedir(D); }
  };
  // A description of its own: a duplicate would share the read position with the folder's.
  const int Fd = openat(FdOf(Folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return Errno("cannot list the folder", errno);
  std::unique_ptr<DIR, DirCloser> Dir(fdopendir(Fd));
  if (!Dir) {
    const int Error = errno;
    close(Fd);
    return Errno("cannot list the folder", Error);
  }
  errno = 0;
  while (const dirent *Entry = readdir(Dir.get())) {
    const std::string Name = Entry->d_name;
    if (Name != "." && Name != "..") Names.push_back(Name);
    errno = 0;
  }
  return errno ? Errno("cannot list the folder", errno) : HostError();
}

std::string HostLocateAt(const HostFolder &Folder, const std::string &Name) {
  struct stat St;
  if (fstatat(FdOf(Folder), Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0) return Name;
  std::vector<std::string> Names;
  if (!HostListFolder(Folder, Names))
    for (const std::string &Entry : Names)
      if (HostSameName(Entry, Name)) return Entry;
  return Name;
}

HostError HostReadFileAt(const HostFolder &Folder, const std::string &Relative, int64_t Limit,
                         std::vector<uint8_t> &Bytes) {
  Bytes.clear();
  HostFd Parent, File;
  std::string Leaf;
  struct stat St;
  if (HostError Error = OpenParent(Folder, Relative, Parent, Leaf)) return Error;
  if (HostError Error = OpenRegular(Parent.Value, Leaf, O_RDONLY, File, St)) return Error;
  const int Error = HostFdReadAll(File.Value, static_cast<int64_t>(St.st_size), Limit, Bytes);
  if (Error) Bytes.clear();
  if (Error < 0) return HostTooLarge(Limit);
  return Error ? Errno("cannot read", Error) : HostError();
}

HostError HostOpenFileAt(const HostFolder &Folder, const std::string &Relative, HostOpenMode Mode,
                         FilePtr &File) {
  File.reset();
  HostFd Parent, Fd;
  std::string Leaf;
  struct stat St;
  if (HostError Error = OpenParent(Folder, Relative, Parent, Leaf)) return Error;
  const int Update = Mode == HostOpenMode::Update;
  if (HostError Error = OpenRegular(Parent.Value, Leaf, Update ? O_RDWR : O_RDONLY, Fd, St))
    return Error;
  std::FILE *Stream = fdopen(Fd.Value, Update ? "rb+" : "rb");
  if (!Stream) return Errno("cannot open", errno);
  Fd.Release();
  File.reset(Stream);
  if (Update) std::setvbuf(Stream, nullptr, _IONBF, 0);
  return {};
}

HostStagedFile::~HostStagedFile() {
  if (File != -1) close(static_cast<int>(File));
  if (!Unnamed && !Beside.empty() && Folder.IsOpen()) unlinkat(FdOf(Folder), Beside.c_str(), 0);
}

HostError HostStageFileAt(const HostFolder &Folder, const std::string &Relative,
                          const std::vector<uint8_t> &Bytes, HostReplaceMode Mode,
                          HostStagedFile &Staged) {
  return Stage(Folder, Relative, Mode, Staged, UmaskMode(),
               [&](int To) { return HostFdWriteAll(To, Bytes.data(), Bytes.size()); });
}

HostError HostStageUnnamedFileAt(const HostFolder &Folder, const std::string &Relative,
                                 const std::vector<uint8_t> &Bytes, HostReplaceMode Mode,
                                 HostStagedFile &Staged) {
  return Stage(
      Folder, Relative, Mode, Staged, UmaskMode(),
      [&](int To) { return HostFdWriteAll(To, Bytes.data(), Bytes.size()); }, 1);
}

HostError HostStageCopyAt(const HostFolder &Source, const std::string &SourceRelative,
                          const HostFolder &Folder, const std::string &Relative,
                          HostReplaceMode Mode, HostStagedFile &Staged, HostStageUse Use) {
  HostFd Parent, From;
  std::string Leaf;
  struct stat St;
  if (HostError Error = OpenParent(Source, SourceRelative, Parent, Leaf)) return Error;
  if (HostError Error = OpenRegular(Parent.Value, Leaf, O_RDONLY, From, St)) {
    Error.Why = "cannot read " + HostPathIn(Source, SourceRelative) + ": " + Error.Why;
    return Error;
  }
  return Stage(
      Folder, Relative, Mode, Staged, St.st_mode & 07777,
      [&](int To) { return HostFdCopy(From.Value, To); }, 0, Use);
}

HostError HostSyncStaged(std::vector<HostStagedFile *> const &Files) {
  if (Files.size() == 1 && Files[0]->File != -1) return FsyncOne(static_cast<int>(Files[0]->File));
  // Synced side by side, one journal commit serves many of them.
  std::vector<int> Errors(Files.size(), 0);
  std::vector<std::thread> Syncs;
  for (size_t i = 0; i < Files.size(); ++i)
    if (Files[i]->File != -1)
      Syncs.emplace_back([&, i] {
        if (fsync(static_cast<int>(Files[i]->File)) != 0) Errors[i] = errno;
      });
  for (std::thread &Sync : Syncs)
    Sync.join();
  for (const int Error : Errors)
    if (Error) return Errno("cannot write", Error);
  return {};
}

HostError HostReleaseStaged(HostStagedFile &Staged) {
  if (Staged.File == -1) return {};
  const int File = static_cast<int>(Staged.File);
  Staged.File = -1;
  return close(File) == 0 ? HostError() : Errno("cannot write", errno);
}

HostError HostReclaimStaged(HostStagedFile &Staged) {
  if (Staged.Beside.empty()) return HostFail(HostErrorKind::Refused, "nothing is staged");
  if (HostError Error = HostReleaseStaged(Staged)) return Error;
  HostFd File;
  struct stat St;
  if (HostError Error = OpenRegular(FdOf(Staged.Folder), Staged.Beside, O_RDONLY, File, St))
    return Error;
  Staged.File = File.Release();
  return {};
}

HostError HostCommitStaged(HostStagedFile &Staged) {
  if (Staged.Beside.empty()) return HostFail(HostErrorKind::Refused, "nothing is staged");
  const int Dir = FdOf(Staged.Folder);
  if (Staged.Unnamed)
    if (HostError Error = NameUnnamed(Dir, Staged)) return Error;
  if (Staged.File != -1) {
    const int File = static_cast<int>(Staged.File);
    Staged.File = -1;
    if (close(File) != 0) return Errno("cannot write", errno);
  }
  const char *From = Staged.Beside.c_str();
  const char *To = Staged.Name.c_str();
  if (Staged.Mode == HostReplaceMode::CreateOnly) {
    if (renameat2(Dir, From, Dir, To, RENAME_NOREPLACE) != 0) {
      int Error = errno;
      // A file system without the exclusive rename: a hard link cannot replace either.
      if (Error == EINVAL || Error == ENOSYS) {
        Error = linkat(Dir, From, Dir, To, 0) == 0 ? 0 : errno;
        if (!Error) unlinkat(Dir, From, 0);
      }
      if (Error == EEXIST) return HostFail(HostErrorKind::Exists, "it exists already");
      if (Error) return Errno("cannot rename", Error);
    }
  } else {
    int Exists = 0;
    struct stat Old;
    if (HostError Error =
            CheckTarget(Dir, Staged.Name, HostReplaceMode::ReplaceRegular, Exists, Old))
      return Error;
    if (renameat(Dir, From, Dir, To) != 0) return Errno("cannot rename", errno);
  }
  Staged.Beside.clear();
  return {};
}

HostError HostSyncFolder(const HostFolder &Folder) {
  return fsync(FdOf(Folder)) == 0 ? HostError() : Errno("cannot sync the folder", errno);
}

HostError HostRenameAt(const HostFolder &From, const std::string &FromRelative,
                       const HostFolder &To, const std::string &ToRelative, HostReplaceMode Mode) {
  HostFd FromParent, ToParent;
  std::string FromLeaf, ToLeaf;
  if (HostError Error = OpenParent(From, FromRelative, FromParent, FromLeaf)) return Error;
  if (HostError Error = OpenParent(To, ToRelative, ToParent, ToLeaf)) return Error;
  if (FromLeaf.empty()) return HostNotAFile();
  if (KindAt(FromParent.Value, FromLeaf) == HostPathKind::Missing)
    return HostFail(HostErrorKind::NotFound, "it does not exist");
  int Exists = 0;
  struct stat Old;
  if (Mode != HostReplaceMode::CreateOnly)
    if (HostError Error = CheckTarget(ToParent.Value, ToLeaf, Mode, Exists, Old)) return Error;
  const int Done =
      Mode == HostReplaceMode::CreateOnly
          ? renameat2(FromParent.Value, FromLeaf.c_str(), ToParent.Value, ToLeaf.c_str(),
                      RENAME_NOREPLACE)
          : renameat(FromParent.Value, FromLeaf.c_str(), ToParent.Value, ToLeaf.c_str());
  if (Done != 0 && errno == EEXIST) return HostFail(HostErrorKind::Exists, "it exists already");
  return Done == 0 ? HostError() : Errno("cannot rename", errno);
}

HostError HostLinkAt(const HostFolder &From, const std::string &FromRelative, const HostFolder &To,
                     const std::string &ToRelative) {
  HostFd FromParent, ToParent;
  std::string FromLeaf, ToLeaf;
  if (HostError Error = OpenParent(From, FromRelative, FromParent, FromLeaf)) return Error;
  if (HostError Error = OpenParent(To, ToRelative, ToParent, ToLeaf)) return Error;
  if (FromLeaf.empty() || ToLeaf.empty()) return HostNotAFile();
  const HostPathKind Kind = KindAt(FromParent.Value, FromLeaf);
  if (Kind != HostPathKind::Regular) return HostNotWhatIsNeeded(Kind, "it", "a regular file");
  // Without AT_SYMLINK_FOLLOW: a link put there meanwhile is linked itself, never followed.
  if (linkat(FromParent.Value, FromLeaf.c_str(), ToParent.Value, ToLeaf.c_str(), 0) != 0) {
    if (errno == EEXIST) return HostFail(HostErrorKind::Exists, "it exists already");
    return Errno("cannot link", errno);
  }
  return {};
}

HostError HostRemoveAt(const HostFolder &Folder, const std::string &Relative) {
  HostFd Parent;
  std::string Leaf;
  if (HostError Error = OpenParent(Folder, Relative, Parent, Leaf)) return Error;
  if (Leaf.empty()) return HostFail(HostErrorKind::Refused, "the folder itself is not removed");
  const HostPathKind Kind = KindAt(Parent.Value, Leaf);
  const int Flags = Kind == HostPathKind::Directory ? AT_REMOVEDIR : 0;
  if (unlinkat(Parent.Value, Leaf.c_str(), Flags) != 0) return Errno("cannot remove", errno);
  return {};
}
