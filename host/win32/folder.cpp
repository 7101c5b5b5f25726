// folder.cpp - folders resolved once on Windows: every component opened by NtCreateFile
// relative to the handle of the folder before it, with FILE_OPEN_REPARSE_POINT and the reparse
// attribute checked on the handle; renames and links through NtSetInformationFile relative to
// the target folder's handle.
//
// Why NtCreateFile with a root handle rather than full paths confirmed afterwards with
// GetFinalPathNameByHandle: a relative open names the child of the handle itself, so a folder
// renamed or swapped for a junction after it was opened is never walked into, and nothing
// depends on comparing path spellings (8.3 names, case, "\\?\" forms, mapped drives, which
// Wine reports in its own ways). Wine implements both the relative open and the relative
// rename and link on its own file handles, so the same code runs there.
// The status codes come from ntstatus.h, which windows.h would otherwise define in part.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
#include <ntstatus.h>
#include <winternl.h>

#include "host/folder.h"
#include "host/folder_parts.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <io.h>

#include "host/path.h"
#include "host/win32/handle.h"
#include "host/win32/wide.h"

namespace {
HANDLE HandleOf(const HostFolder &Folder) {
  return reinterpret_cast<HANDLE>(Folder.Handle);
}

HostErrorKind KindOf(DWORD Error) {
  switch (Error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
    return HostErrorKind::NotFound;
  case ERROR_ALREADY_EXISTS:
  case ERROR_FILE_EXISTS:
  case ERROR_DIR_NOT_EMPTY:
    return HostErrorKind::Exists;
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_BUSY:
    return HostErrorKind::Busy;
  case ERROR_DIRECTORY:
    return HostErrorKind::NotRegular;
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_FILENAME_EXCED_RANGE:
    return HostErrorKind::Refused;
  case ERROR_CANT_ACCESS_FILE:
  case ERROR_CANT_RESOLVE_FILENAME:
    return HostErrorKind::Link;
  default:
    return HostErrorKind::Io;
  }
}

HostError Win32(const std::string &What, DWORD Error) {
  return HostFail(KindOf(Error), LastErrorReason(What.c_str(), Error));
}

HostError Nt(const std::string &What, NTSTATUS Status) {
  return Win32(What, RtlNtStatusToDosError(Status));
}

// Name opened relative to Dir, never through a reparse point: the handle in Out, or the status.
NTSTATUS OpenRelative(HANDLE Dir, const std::string &Name, ACCESS_MASK Access, ULONG Disposition,
                      ULONG Options, HandlePtr &Out,
                      ULONG Share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) {
  Out.reset();
  std::wstring Wide = HostUtf16(Name);
  if (Wide.size() > 32000) return STATUS_OBJECT_NAME_INVALID;
  UNICODE_STRING Unicode;
  Unicode.Buffer = Wide.data();
  Unicode.Length = Unicode.MaximumLength = static_cast<USHORT>(Wide.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES Attributes;
  InitializeObjectAttributes(&Attributes, &Unicode, OBJ_CASE_INSENSITIVE, Dir, nullptr);
  IO_STATUS_BLOCK Io;
  HANDLE Opened = nullptr;
  const NTSTATUS Status = NtCreateFile(
      &Opened, Access | SYNCHRONIZE, &Attributes, &Io, nullptr, FILE_ATTRIBUTE_NORMAL, Share,
      Disposition, Options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (NT_SUCCESS(Status)) Out.reset(Opened);
  return Status;
}

// What a handle tells of its file, through queries that need only the handle: Wine answers
// GetFileInformationByHandle from the path the file was opened by, which a folder above it
// renamed meanwhile makes stale.
struct Facts {
  DWORD Attributes = 0;
  int64_t Size = 0;
  uint64_t Links = 0;
  uint64_t Index = 0;
};

int FactsOf(HANDLE Handle, Facts &Got) {
  FILE_ATTRIBUTE_TAG_INFO Tag;
  FILE_STANDARD_INFO Standard;
  if (!GetFileInformationByHandleEx(Handle, FileAttributeTagInfo, &Tag, sizeof Tag) ||
      !GetFileInformationByHandleEx(Handle, FileStandardInfo, &Standard, sizeof Standard))
    return 0;
  Got.Attributes = Tag.FileAttributes;
  Got.Size = Standard.EndOfFile.QuadPart;
  Got.Links = Standard.NumberOfLinks;
  FILE_INTERNAL_INFORMATION Internal;
  IO_STATUS_BLOCK Io;
  if (NT_SUCCESS(
          NtQueryInformationFile(Handle, &Io, &Internal, sizeof Internal, FileInternalInformation)))
    Got.Index = static_cast<uint64_t>(Internal.IndexNumber.QuadPart);
  return 1;
}

HostPathKind KindOfHandle(HANDLE Handle, Facts *Info = nullptr) {
  Facts Own;
  Facts &Use = Info ? *Info : Own;
  if (!FactsOf(Handle, Use)) return HostPathKind::Other;
  if (Use.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) return HostPathKind::Link;
  if (Use.Attributes & FILE_ATTRIBUTE_DIRECTORY) return HostPathKind::Directory;
  if (GetFileType(Handle) != FILE_TYPE_DISK) return HostPathKind::Device;
  return HostPathKind::Regular;
}

// What stands under Name in Dir, opened for its attributes alone; Missing when nothing is.
HostPathKind KindAt(HANDLE Dir, const std::string &Name, Facts *Info = nullptr,
                    NTSTATUS *Failed = nullptr) {
  HandlePtr Entry;
  const NTSTATUS Status = OpenRelative(Dir, Name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0, Entry);
  if (Failed) *Failed = Status;
  if (!NT_SUCCESS(Status)) return HostPathKind::Missing;
  return KindOfHandle(Entry.get(), Info);
}

constexpr ACCESS_MASK FolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

HostError OpenChild(HANDLE Dir, const std::string &Name, const std::string &Shown, HandlePtr &Child,
                    ULONG Disposition = FILE_OPEN) {
  const NTSTATUS Status =
      OpenRelative(Dir, Name, FolderAccess, Disposition, FILE_DIRECTORY_FILE, Child);
  if (!NT_SUCCESS(Status)) {
    const HostPathKind Kind = KindAt(Dir, Name);
    if (Kind != HostPathKind::Missing || Status == STATUS_OBJECT_NAME_NOT_FOUND ||
        Status == STATUS_OBJECT_PATH_NOT_FOUND)
      return HostNotWhatIsNeeded(Kind, Shown, "a folder");
    return Nt("cannot open " + Shown, Status);
  }
  // A junction or a symbolic link to a folder opens as itself: what it is shows on the handle.
  const HostPathKind Kind = KindOfHandle(Child.get());
  if (Kind != HostPathKind::Directory) {
    Child.reset();
    return HostNotWhatIsNeeded(Kind, Shown, "a folder");
  }
  return {};
}

HandlePtr Duplicate(HANDLE Handle) {
  HANDLE Copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), Handle, GetCurrentProcess(), &Copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return {};
  return HandlePtr(Copy);
}

HostError OpenParent(const HostFolder &Root, const std::string &Relative, HandlePtr &Parent,
                     std::string &Leaf, std::string *Above = nullptr) {
  std::vector<std::string> Parts;
  if (HostError Error = HostRelativeParts(Relative, Parts)) return Error;
  Leaf = Parts.empty() ? std::string() : Parts.back();
  if (Above) *Above = HostPathIn(Root, HostJoinParts(Parts, Parts.empty() ? 0 : Parts.size() - 1));
  Parent = Duplicate(HandleOf(Root));
  if (!Parent) return Win32("cannot open the folder", GetLastError());
  for (size_t i = 0; i + 1 < Parts.size(); ++i) {
    HandlePtr Child;
    if (HostError Error = OpenChild(Parent.get(), Parts[i], HostJoinParts(Parts, i + 1), Child))
      return Error;
    Parent = std::move(Child);
  }
  return {};
}

// The regular file Leaf in Dir opened for Access, never through a reparse point and never a
// device: refused by its kind before it is opened, and checked again on the handle.
HostError OpenRegular(HANDLE Dir, const std::string &Leaf, ACCESS_MASK Access, HandlePtr &File,
                      Facts &Info) {
  if (Leaf.empty()) return HostNotAFile();
  const HostPathKind Kind = KindAt(Dir, Leaf, &Info);
  if (Kind != HostPathKind::Regular) return HostNotWhatIsNeeded(Kind, "it", "a regular file");
  const NTSTATUS Status = OpenRelative(Dir, Leaf, Access, FILE_OPEN, FILE_NON_DIRECTORY_FILE, File);
  if (!NT_SUCCESS(Status)) return Nt("cannot open", Status);
  const HostPathKind Now = KindOfHandle(File.get(), &Info);
  if (Now != HostPathKind::Regular) return HostNotWhatIsNeeded(Now, "it", "a regular file");
  return {};
}

constexpr DWORD NotKept = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                          FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_COMPRESSED |
                          FILE_ATTRIBUTE_ENCRYPTED | FILE_ATTRIBUTE_SPARSE_FILE;

HostError CheckTarget(HANDLE Dir, const std::string &Leaf, HostReplaceMode Mode, int &Exists,
                      DWORD &Attributes) {
  if (Leaf.empty()) return HostNotAFile();
  Facts Info;
  const HostPathKind Kind = KindAt(Dir, Leaf, &Info);
  Exists = Kind != HostPathKind::Missing;
  Attributes = Exists ? Info.Attributes : FILE_ATTRIBUTE_NORMAL;
  if (!Exists) return {};
  if (Mode == HostReplaceMode::CreateOnly)
    return HostFail(HostErrorKind::Exists, "it exists already");
  if (Kind != HostPathKind::Regular) return HostNotWhatIsNeeded(Kind, "it", "a regular file");
  if (Mode == HostReplaceMode::ReplaceWritable) {
    HandlePtr Probe;
    if ((Attributes & FILE_ATTRIBUTE_READONLY) ||
        !NT_SUCCESS(
            OpenRelative(Dir, Leaf, FILE_WRITE_DATA, FILE_OPEN, FILE_NON_DIRECTORY_FILE, Probe)))
      return HostFail(HostErrorKind::Refused,
                      "not writable (it is read-only or its permissions forbid writing)");
  }
  return {};
}

HostError CreateBeside(HANDLE Dir, const std::string &Leaf, HostStagedFile &Staged) {
  NTSTATUS Status = STATUS_OBJECT_NAME_COLLISION;
  for (int Attempt = 0; Attempt < 100 && Status == STATUS_OBJECT_NAME_COLLISION; ++Attempt) {
    const std::string Name = HostNextBesideName(Leaf);
    HandlePtr File;
    // Shared for reading alone while it is written: nobody else writes into it.
    Status = OpenRelative(Dir, Name, GENERIC_READ | GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES,
                          FILE_CREATE, FILE_NON_DIRECTORY_FILE, File, FILE_SHARE_READ);
    if (NT_SUCCESS(Status)) {
      Staged.File = reinterpret_cast<intptr_t>(File.release());
      Staged.Beside = Name;
      return {};
    }
  }
  return Nt("cannot write a new file beside it", Status);
}

int SetAttributes(HANDLE File, DWORD Attributes) {
  FILE_BASIC_INFO Basic = {};
  Basic.FileAttributes = Attributes ? Attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(File, FileBasicInfo, &Basic, sizeof Basic);
}

// A rename or a link of the open File to Name in Dir (FileRenameInformation or
// FileLinkInformation, which share their layout).
NTSTATUS MoveOrLink(HANDLE File, HANDLE Dir, const std::string &Name, int Replace,
                    FILE_INFORMATION_CLASS Class) {
  const std::wstring Wide = HostUtf16(Name);
  std::vector<uint8_t> Buffer(offsetof(FILE_RENAME_INFORMATION, FileName) +
                              (Wide.size() + 1) * sizeof(wchar_t));
  auto *Info = reinterpret_cast<FILE_RENAME_INFORMATION *>(Buffer.data());
  Info->ReplaceIfExists = Replace ? TRUE : FALSE;
  Info->RootDirectory = Dir;
  Info->FileNameLength = static_cast<ULONG>(Wide.size() * sizeof(wchar_t));
  std::copy(Wide.begin(), Wide.end(), Info->FileName);
  IO_STATUS_BLOCK Io;
  return NtSetInformationFile(File, &Io, Info, static_cast<ULONG>(Buffer.size()), Class);
}

NTSTATUS MarkDeleted(HANDLE File) {
  FILE_DISPOSITION_INFO Delete = {TRUE};
  return SetFileInformationByHandle(File, FileDispositionInfo, &Delete, sizeof Delete)
             ? 0
             : STATUS_ACCESS_DENIED;
}

// The attributes of Name in Dir set to Attributes; 0 when it cannot be opened for that.
int SetAttributesAt(HANDLE Dir, const std::string &Name, DWORD Attributes) {
  HandlePtr Entry;
  return NT_SUCCESS(OpenRelative(Dir, Name, FILE_WRITE_ATTRIBUTES, FILE_OPEN,
                                 FILE_NON_DIRECTORY_FILE, Entry)) &&
         SetAttributes(Entry.get(), Attributes);
}

// Commits File over Name in Dir. A file marked read-only under the name would refuse to be
// replaced: its mark is taken off for the rename, and put back when the rename fails. No handle
// of the old file stays open meanwhile, as an open file cannot be replaced.
HostError RenameOver(HANDLE File, HANDLE Dir, const std::string &Name, int Replace) {
  Facts Info;
  const int Unmarked =
      Replace && KindAt(Dir, Name, &Info) == HostPathKind::Regular &&
      (Info.Attributes & FILE_ATTRIBUTE_READONLY) &&
      SetAttributesAt(Dir, Name, Info.Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  const NTSTATUS Status = MoveOrLink(File, Dir, Name, Replace, FileRenameInformation);
  if (!NT_SUCCESS(Status)) {
    if (Unmarked) SetAttributesAt(Dir, Name, Info.Attributes);
    if (Status == STATUS_OBJECT_NAME_COLLISION)
      return HostFail(HostErrorKind::Exists, "it exists already");
    return Nt("cannot rename", Status);
  }
  return {};
}

template <typename Content>
HostError Stage(const HostFolder &Root, const std::string &Relative, HostReplaceMode Mode,
                HostStagedFile &Staged, DWORD Fallback, Content Fill) {
  HandlePtr Parent;
  std::string Leaf, Above;
  if (HostError Error = OpenParent(Root, Relative, Parent, Leaf, &Above)) return Error;
  int Exists = 0;
  DWORD Old = 0;
  if (HostError Error = CheckTarget(Parent.get(), Leaf, Mode, Exists, Old)) return Error;
  HostStagedFile New;
  New.Folder.Handle = reinterpret_cast<intptr_t>(Parent.release());
  New.Folder.Path = Above;
  New.Name = Leaf;
  New.Mode = Mode;
  if (HostError Error = CreateBeside(HandleOf(New.Folder), Leaf, New)) return Error;
  const HANDLE File = reinterpret_cast<HANDLE>(New.File);
  DWORD Error = Fill(File);
  // The old file's attributes (hidden, archive...) go to the new one; its read-only mark only
  // once it is in place, where it no longer keeps the rename or a removal from happening.
  const DWORD Kept = (Exists ? Old : Fallback) & ~NotKept;
  New.ReadOnlyAfter = (Kept & FILE_ATTRIBUTE_READONLY) != 0;
  if (!Error && !SetAttributes(File, Kept & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
    Error = GetLastError();
  if (Error) return Win32("cannot write", Error); // New removes what it made
  Staged = std::move(New);
  return {};
}

HostError FlushOne(intptr_t File) {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(File)) ? HostError()
                                                          : Win32("cannot write", GetLastError());
}

DWORD CopyFrom(HANDLE From, HANDLE To) {
  std::vector<uint8_t> Buffer(1 << 16);
  for (;;) {
    DWORD Got = 0;
    if (!ReadFile(From, Buffer.data(), static_cast<DWORD>(Buffer.size()), &Got, nullptr))
      return GetLastError();
    if (Got == 0) return 0;
    Buffer.resize(Got);
    if (!HostWriteAllTo(To, Buffer)) return GetLastError();
    Buffer.resize(1 << 16);
  }
}
} // namespace

std::string HostNextBesideName(const std::string &Name) {
  static std::atomic<unsigned long> Made{0};
  return HostBesideName(Name, GetCurrentProcessId(), Made.fetch_add(1));
}

void HostCloseFolderHandle(intptr_t Handle) {
  if (Handle != -1) CloseHandle(reinterpret_cast<HANDLE>(Handle));
}

HostError HostOpenFolderNamed(const std::string &Path, const char *What, HostFolder &Folder) {
  Folder = HostFolder();
  const HANDLE Opened =
      CreateFileW(HostSystemPath(Path.empty() ? "." : Path).c_str(), FolderAccess | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Opened == INVALID_HANDLE_VALUE) return Win32(What, GetLastError());
  HandlePtr Held(Opened);
  const HostPathKind Kind = KindOfHandle(Opened);
  if (Kind != HostPathKind::Directory && Kind != HostPathKind::Link)
    return HostNotWhatIsNeeded(Kind, "it", "a folder");
  Folder.Handle = reinterpret_cast<intptr_t>(Held.release());
  Folder.Path = Path;
  return {};
}

HostError HostOpenFolderBeneath(const HostFolder &Root, const std::string &Relative,
                                HostFolder &Folder) {
  HandlePtr Parent;
  std::string Leaf;
  if (HostError Error = OpenParent(Root, Relative, Parent, Leaf)) return Error;
  if (!Leaf.empty()) {
    HandlePtr Child;
    if (HostError Error = OpenChild(Parent.get(), Leaf, "it", Child)) return Error;
    Parent = std::move(Child);
  }
  HostFolder Opened;
  Opened.Handle = reinterpret_cast<intptr_t>(Parent.release());
  Opened.Path = HostPathIn(Root, Relative);
  Folder = std::move(Opened);
  return {};
}

HostError HostMakeFolderAt(const HostFolder &Root, const std::string &Relative, int,
                           HostFolder &Made) {
  // Private needs nothing more here: a new folder takes the access rules of the one it is made
  // in, and the Studio's lies in the user's own profile.
  HandlePtr Parent;
  std::string Leaf;
  if (HostError Error = OpenParent(Root, Relative, Parent, Leaf)) return Error;
  if (!Leaf.empty()) {
    HandlePtr Child;
    if (HostError Error = OpenChild(Parent.get(), Leaf, "it", Child, FILE_OPEN_IF)) return Error;
    Parent = std::move(Child);
  }
  HostFolder Opened;
  Opened.Handle = reinterpret_cast<intptr_t>(Parent.release());
  Opened.Path = HostPathIn(Root, Relative);
  Made = std::move(Opened);
  return {};
}

HostError HostFileInfoAt(const HostFolder &Folder, const std::string &Relative,
                         HostFileInfo &Info) {
  Info = HostFileInfo();
  HandlePtr Parent;
  std::string Leaf;
  if (HostError Error = OpenParent(Folder, Relative, Parent, Leaf)) return Error;
  Facts Got;
  NTSTATUS Status = 0;
  if (Leaf.empty()) {
    Info.Kind = KindOfHandle(Parent.get(), &Got);
  } else {
    Info.Kind = KindAt(Parent.get(), Leaf, &Got, &Status);
    if (Info.Kind == HostPathKind::Missing) {
      if (Status == STATUS_OBJECT_NAME_NOT_FOUND) return {};
      return Nt("cannot read", Status);
    }
  }
  Info.Size = Got.Size;
  Info.Links = Got.Links;
  Info.ReadOnly = (Got.Attributes & FILE_ATTRIBUTE_READONLY) != 0;
  Info.Mode = Info.ReadOnly ? 0444 : 0666;
  Info.Index = Got.Index;
  // The volume is asked by its path (under Wine too): 0 when the path no longer leads there.
  BY_HANDLE_FILE_INFORMATION Whole;
  HandlePtr Entry;
  if (Leaf.empty() ? GetFileInformationByHandle(Parent.get(), &Whole)
                   : NT_SUCCESS(OpenRelative(Parent.get(), Leaf, FILE_READ_ATTRIBUTES, FILE_OPEN, 0,
                                             Entry)) &&
                         GetFileInformationByHandle(Entry.get(), &Whole))
    Info.Volume = Whole.dwVolumeSerialNumber;
  return {};
}

HostError HostListFolder(const HostFolder &Folder, std::vector<std::string> &Names) {
  Names.clear();
  std::vector<uint8_t> Buffer(64 * 1024);
  // Restarted at its first call, so that a folder may be listed again through the same handle.
  FILE_INFO_BY_HANDLE_CLASS Class = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(HandleOf(Folder), Class, Buffer.data(),
                                      static_cast<DWORD>(Buffer.size()))) {
      const DWORD Error = GetLastError();
      if (Error == ERROR_NO_MORE_FILES) return {};
      return Win32("cannot list the folder", Error);
    }
    Class = FileIdBothDirectoryInfo;
    for (size_t At = 0;;) {
      const auto *Entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(Buffer.data() + At);
      const std::string Name =
          HostUtf8(std::wstring(Entry->FileName, Entry->FileNameLength / sizeof(wchar_t)));
      if (Name != "." && Name != "..") Names.push_back(Name);
      if (Entry->NextEntryOffset == 0) break;
      At += Entry->NextEntryOffset;
    }
  }
}

std::string HostLocateAt(const HostFolder &Folder, const std::string &Name) {
  // Windows names ignore case themselves; the entry's own spelling is given back.
  std::vector<std::string> Names;
  std::string Found = Name;
  if (!HostListFolder(Folder, Names))
    for (const std::string &Entry : Names) {
      if (Entry == Name) return Entry;
      if (Found == Name && HostSameName(Entry, Name)) Found = Entry;
    }
  return Found;
}

HostError HostReadFileAt(const HostFolder &Folder, const std::string &Relative, int64_t Limit,
                         std::vector<uint8_t> &Bytes) {
  Bytes.clear();
  HandlePtr Parent, File;
  std::string Leaf;
  Facts Info;
  if (HostError Error = OpenParent(Folder, Relative, Parent, Leaf)) return Error;
  if (HostError Error = OpenRegular(Parent.get(), Leaf, GENERIC_READ, File, Info)) return Error;
  const DWORD Error = HostReadAllFrom(File.get(), Info.Size, Limit, Bytes);
  if (Error) Bytes.clear();
  if (Error == ERROR_FILE_TOO_LARGE) return HostTooLarge(Limit);
  return Error ? Win32("cannot read", Error) : HostError();
}

HostError HostOpenFileAt(const HostFolder &Folder, const std::string &Relative, HostOpenMode Mode,
                         FilePtr &File) {
  File.reset();
  HandlePtr Parent, Handle;
  std::string Leaf;
  Facts Info;
  if (HostError Error = OpenParent(Folder, Relative, Parent, Leaf)) return Error;
  const int Update = Mode == HostOpenMode::Update;
  const ACCESS_MASK Access = Update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  if (HostError Error = OpenRegular(Parent.get(), Leaf, Access, Handle, Info)) return Error;
  const int Fd = _open_osfhandle(reinterpret_cast<intptr_t>(Handle.get()),
                                 (Update ? _O_RDWR : _O_RDONLY) | _O_BINARY);
  if (Fd < 0) return HostFail(HostErrorKind::Io, HostErrnoReason("cannot open", errno));
  Handle.release(); // the descriptor's now
  std::FILE *Stream = _fdopen(Fd, Update ? "r+b" : "rb");
  if (!Stream) {
    const int Error = errno;
    _close(Fd);
    return HostFail(HostErrorKind::Io, HostErrnoReason("cannot open", Error));
  }
  File.reset(Stream);
  if (Update) std::setvbuf(Stream, nullptr, _IONBF, 0);
  return {};
}

HostStagedFile::~HostStagedFile() {
  if (!Beside.empty() && File == -1 && Folder.IsOpen()) {
    HandlePtr Left;
    if (NT_SUCCESS(OpenRelative(HandleOf(Folder), Beside, DELETE, FILE_OPEN,
                                FILE_NON_DIRECTORY_FILE, Left)))
      MarkDeleted(Left.get());
  }
  if (File != -1) {
    if (!Beside.empty()) MarkDeleted(reinterpret_cast<HANDLE>(File));
    CloseHandle(reinterpret_cast<HANDLE>(File));
  }
}

HostError HostStageFileAt(const HostFolder &Folder, const std::string &Relative,
                          const std::vector<uint8_t> &Bytes, HostReplaceMode Mode,
                          HostStagedFile &Staged) {
  return Stage(Folder, Relative, Mode, Staged, FILE_ATTRIBUTE_NORMAL,
               [&](HANDLE To) { return HostWriteAllTo(To, Bytes) ? 0 : GetLastError(); });
}

// Windows has no file without a name that can be given one later: a named one, as above.
HostError HostStageUnnamedFileAt(const HostFolder &Folder, const std::string &Relative,
                                 const std::vector<uint8_t> &Bytes, HostReplaceMode Mode,
                                 HostStagedFile &Staged) {
  return HostStageFileAt(Folder, Relative, Bytes, Mode, Staged);
}

HostError HostStageCopyAt(const HostFolder &Source, const std::string &SourceRelative,
                          const HostFolder &Folder, const std::string &Relative,
                          HostReplaceMode Mode, HostStagedFile &Staged, HostStageUse) {
  HandlePtr Parent, From;
  std::string Leaf;
  Facts Info;
  if (HostError Error = OpenParent(Source, SourceRelative, Parent, Leaf)) return Error;
  if (HostError Error = OpenRegular(Parent.get(), Leaf, GENERIC_READ, From, Info)) {
    Error.Why = "cannot read " + HostPathIn(Source, SourceRelative) + ": " + Error.Why;
    return Error;
  }
  return Stage(Folder, Relative, Mode, Staged, Info.Attributes,
               [&](HANDLE To) { return CopyFrom(From.get(), To); });
}

HostError HostSyncStaged(std::vector<HostStagedFile *> const &Files) {
  for (HostStagedFile *Staged : Files)
    if (Staged->File != -1)
      if (HostError Error = FlushOne(Staged->File)) return Error;
  return {};
}

HostError HostReleaseStaged(HostStagedFile &Staged) {
  if (Staged.File == -1) return {};
  const HANDLE File = reinterpret_cast<HANDLE>(Staged.File);
  Staged.File = -1;
  return CloseHandle(File) ? HostError() : Win32("cannot write", GetLastError());
}

HostError HostReclaimStaged(HostStagedFile &Staged) {
  if (Staged.Beside.empty()) return HostFail(HostErrorKind::Refused, "nothing is staged");
  if (HostError Error = HostReleaseStaged(Staged)) return Error;
  HandlePtr File;
  Facts Info;
  // Written to so that it can be flushed; a reparse point is opened itself, and refused.
  if (HostError Error = OpenRegular(HandleOf(Staged.Folder), Staged.Beside,
                                    GENERIC_READ | GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES |
                                        FILE_WRITE_ATTRIBUTES,
                                    File, Info))
    return Error;
  Staged.File = reinterpret_cast<intptr_t>(File.release());
  return {};
}

HostError HostCommitStaged(HostStagedFile &Staged) {
  if (Staged.Beside.empty()) return HostFail(HostErrorKind::Refused, "nothing is staged");
  const HANDLE Dir = HandleOf(Staged.Folder);
  if (Staged.File == -1) {
    HandlePtr File;
    const NTSTATUS Status =
        OpenRelative(Dir, Staged.Beside, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                     FILE_OPEN, FILE_NON_DIRECTORY_FILE, File);
    if (!NT_SUCCESS(Status)) return Nt("cannot rename", Status);
    Staged.File = reinterpret_cast<intptr_t>(File.release());
  }
  const int Replace = Staged.Mode != HostReplaceMode::CreateOnly;
  if (Replace) {
    int Exists = 0;
    DWORD Old = 0;
    if (HostError Error =
            CheckTarget(Dir, Staged.Name, HostReplaceMode::ReplaceRegular, Exists, Old))
      return Error;
  }
  if (HostError Error =
          RenameOver(reinterpret_cast<HANDLE>(Staged.File), Dir, Staged.Name, Replace))
    return Error;
  Staged.Beside.clear();
  const HANDLE File = reinterpret_cast<HANDLE>(Staged.File);
  Staged.File = -1;
  HostError Marked;
  Facts Info;
  if (Staged.ReadOnlyAfter &&
      !(FactsOf(File, Info) && SetAttributes(File, Info.Attributes | FILE_ATTRIBUTE_READONLY)))
    Marked = Win32("cannot mark it read-only", GetLastError());
  CloseHandle(File);
  return Marked;
}

HostError HostSyncFolder(const HostFolder &) {
  // NTFS logs the names of a folder itself, and Windows has no call that syncs a folder's names
  // alone: once a file's content is flushed, its rename is as durable as the system makes it.
  return {};
}

HostError HostRenameAt(const HostFolder &From, const std::string &FromRelative,
                       const HostFolder &To, const std::string &ToRelative, HostReplaceMode Mode) {
  HandlePtr FromParent, ToParent, Moved;
  std::string FromLeaf, ToLeaf;
  if (HostError Error = OpenParent(From, FromRelative, FromParent, FromLeaf)) return Error;
  if (HostError Error = OpenParent(To, ToRelative, ToParent, ToLeaf)) return Error;
  if (FromLeaf.empty() || ToLeaf.empty()) return HostNotAFile();
  const NTSTATUS Status = OpenRelative(FromParent.get(), FromLeaf, DELETE, FILE_OPEN, 0, Moved);
  if (!NT_SUCCESS(Status)) return Nt("cannot rename", Status);
  const int Replace = Mode != HostReplaceMode::CreateOnly;
  if (Replace) {
    int Exists = 0;
    DWORD Old = 0;
    if (HostError Error = CheckTarget(ToParent.get(), ToLeaf, Mode, Exists, Old)) return Error;
  }
  return RenameOver(Moved.get(), ToParent.get(), ToLeaf, Replace);
}

HostError HostLinkAt(const HostFolder &From, const std::string &FromRelative, const HostFolder &To,
                     const std::string &ToRelative) {
  HandlePtr FromParent, ToParent, File;
  std::string FromLeaf, ToLeaf;
  Facts Info;
  if (HostError Error = OpenParent(From, FromRelative, FromParent, FromLeaf)) return Error;
  if (HostError Error = OpenParent(To, ToRelative, ToParent, ToLeaf)) return Error;
  if (ToLeaf.empty()) return HostNotAFile();
  if (HostError Error = OpenRegular(FromParent.get(), FromLeaf, FILE_READ_ATTRIBUTES, File, Info))
    return Error;
  const NTSTATUS Status = MoveOrLink(File.get(), ToParent.get(), ToLeaf, 0, FileLinkInformation);
  if (Status == STATUS_OBJECT_NAME_COLLISION)
    return HostFail(HostErrorKind::Exists, "it exists already");
  return NT_SUCCESS(Status) ? HostError() : Nt("cannot link", Status);
}

HostError HostRemoveAt(const HostFolder &Folder, const std::string &Relative) {
  HandlePtr Parent, Entry;
  std::string Leaf;
  if (HostError Error = OpenParent(Folder, Relative, Parent, Leaf)) return Error;
  if (Leaf.empty()) return HostFail(HostErrorKind::Refused, "the folder itself is not removed");
  const NTSTATUS Status = OpenRelative(Parent.get(), Leaf, DELETE, FILE_OPEN, 0, Entry);
  if (!NT_SUCCESS(Status)) return Nt("cannot remove", Status);
  FILE_DISPOSITION_INFO Delete = {TRUE};
  if (!SetFileInformationByHandle(Entry.get(), FileDispositionInfo, &Delete, sizeof Delete))
    return Win32("cannot remove", GetLastError());
  return {};
}
