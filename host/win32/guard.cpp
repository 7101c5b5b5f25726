// guard.cpp - the guarded store on Windows: reparse points refused, LockFileEx
#include "host/guard.h"

#include <atomic>
#include <windows.h>

#include "host/win32/handle.h"
#include "host/win32/wide.h"

namespace {
// Reads whole files and takes file locks on Windows without following a reparse point at the name.
// Files are opened through OpenItself, and the kind is then judged from the open handle, so a name
// swapped in between cannot change the answer. Bytes go into a vector that a view can point into.
// A lock is one byte range held through an open handle: HoldLock hands that handle to a HostLock,
// and closing it gives the lock up. Failures come back as 0 or a result value, with the words in
// Reason.
int Fail(std::string &Reason, const char *What, DWORD Error) {
  Reason = std::string(What) + ": system error " + std::to_string(Error);
  return 0;
}

// The file itself, never what a reparse point at its name leads to.
HandlePtr OpenItself(const std::string &Path, DWORD Access, DWORD Disposition) {
  const HANDLE File = CreateFileW(HostSystemPath(Path).c_str(), Access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  Disposition, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null; turned into null here,
  // it is caught by the callers' plain !File test.
  return HandlePtr(File == INVALID_HANDLE_VALUE ? nullptr : File);
}

} // namespace

HostEntry HostEntryKind(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesW(HostSystemPath(Path).c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return HostEntry::Missing;
  // Tested before the directory bit, because a junction or a link to a folder carries both and has
  // to count as a link.
  if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) return HostEntry::Link;
  if (Attributes & FILE_ATTRIBUTE_DIRECTORY) return HostEntry::Directory;
  if (Attributes & FILE_ATTRIBUTE_DEVICE) return HostEntry::Other;
  return HostEntry::File;
}

int HostReadRegularFile(const std::string &Path, int64_t Limit, std::vector<uint8_t> &Bytes,
                        std::string &Reason) {
  const HandlePtr File = OpenItself(Path, GENERIC_READ, OPEN_EXISTING);
  if (!File) return Fail(Reason, "cannot open", GetLastError());
  BY_HANDLE_FILE_INFORMATION Info;
  if (!GetFileInformationByHandle(File.get(), &Info))
    return Fail(Reason, "cannot read", GetLastError());
  if (Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    Reason = "it is a reparse point (a link)";
    return 0;
  }
  if ((Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      GetFileType(File.get()) != FILE_TYPE_DISK) {
    Reason = "it is not a regular file";
    return 0;
  }
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  const int64_t Size = (static_cast<int64_t>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow;
  const DWORD Error = HostReadAllFrom(File.get(), Size, Limit, Bytes);
  if (Error == ERROR_FILE_TOO_LARGE) {
    Reason = "it is larger than " + std::to_string(Limit) + " bytes";
    return 0;
  }
  return Error ? Fail(Reason, "cannot read", Error) : 1;
}

HostFileView::~HostFileView() = default;

int HostViewRegularFile(const std::string &Path, int64_t Limit, HostFileView &View,
                        std::string &Reason) {
  if (!HostReadRegularFile(Path, Limit, View.Held, Reason)) return 0;
  // Data points into Held's own buffer, so it holds only while Held is neither changed nor
  // destroyed. An empty file gives Size 0, and Data must not be read then.
  View.Data = View.Held.data();
  View.Size = View.Held.size();
  return 1;
}

int64_t HostFreeBytes(const std::string &Path) {
  ULARGE_INTEGER Free;
  // The first figure is what the calling user may still use, which a quota can make smaller than
  // the disk's free space; -1 means the query failed.
  if (!GetDiskFreeSpaceExW(HostSystemPath(Path).c_str(), &Free, nullptr, nullptr)) return -1;
  return static_cast<int64_t>(Free.QuadPart);
}

int64_t HostFileSizeLimit() {
  return -1; // Windows sets no such limit
}

HostLock::~HostLock() {
  if (Handle != -1) CloseHandle(reinterpret_cast<HANDLE>(Handle));
}

HostLock &HostLock::operator=(HostLock &&Other) noexcept {
  if (this != &Other) {
    // The lock held so far is given up first. Without the self test above, moving a lock onto
    // itself would close its handle and lose it.
    if (Handle != -1) CloseHandle(reinterpret_cast<HANDLE>(Handle));
    Handle = Other.Handle;
    // Leaves the source empty, or both destructors would close the same handle.
    Other.Handle = -1;
  }
  return *this;
}

namespace {
// Holds a lock of one byte of File at Offset, polled: the wait has an end.
HostLockResult HoldLock(HandlePtr File, ULONGLONG Offset, int WaitMilliseconds, HostLockKind Kind,
                        HostLock &Lock, std::string &Reason) {
  const ULONGLONG Until = GetTickCount64() + static_cast<ULONGLONG>(WaitMilliseconds);
  // Without LOCKFILE_FAIL_IMMEDIATELY the call could block past the deadline.
  const DWORD Flags =
      LOCKFILE_FAIL_IMMEDIATELY | (Kind == HostLockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  for (;;) {
    OVERLAPPED At = {};
    // The range's start travels in OVERLAPPED as two 32-bit halves: 0x7fffffff00000000 becomes
    // Offset 0 and OffsetHigh 0x7fffffff.
    At.Offset = static_cast<DWORD>(Offset);
    At.OffsetHigh = static_cast<DWORD>(Offset >> 32);
    if (LockFileEx(File.get(), Flags, 0, 1, 0, &At)) break;
    const DWORD Error = GetLastError();
    if (Error != ERROR_LOCK_VIOLATION && Error != ERROR_IO_PENDING) {
      Fail(Reason, "cannot lock", Error);
      return HostLockResult::Failed;
    }
    // Checked after the attempt, so a wait of 0 still tries once. With a wait of 50 and sleeps of
    // exactly 20 ms, tries fall at 0, 20, 40 and 60, then Busy.
    if (GetTickCount64() >= Until) return HostLockResult::Busy;
    Sleep(20);
  }
  // Ownership passes to Lock only on success; on the other returns File closes the handle itself.
  Lock.Handle = reinterpret_cast<intptr_t>(File.release());
  return HostLockResult::Taken;
}

// A regular file opened itself, never a reparse point nor a folder.
HandlePtr OpenLockFile(const std::string &Path, DWORD Access, DWORD Disposition,
                       std::string &Reason) {
  HandlePtr File = OpenItself(Path, Access, Disposition);
  if (!File) {
    Fail(Reason, "cannot open", GetLastError());
    return File;
  }
  BY_HANDLE_FILE_INFORMATION Info;
  if (GetFileInformationByHandle(File.get(), &Info) &&
      (Info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    Reason = "it is a reparse point (a link)";
    return HandlePtr();
  }
  return File;
}
} // namespace

HostLockResult HostTakeLock(const std::string &Path, int WaitMilliseconds, HostLock &Lock,
                            std::string &Reason, HostLockKind Kind) {
  // A shared lock needs the file to exist already, while an exclusive one creates it when missing.
  // A new, empty file will do, as Windows can lock bytes past the end.
  HandlePtr File = Kind == HostLockKind::Shared
                       ? OpenLockFile(Path, GENERIC_READ, OPEN_EXISTING, Reason)
                       : OpenLockFile(Path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, Reason);
  if (!File) return HostLockResult::Failed;
  return HoldLock(std::move(File), 0, WaitMilliseconds, Kind, Lock, Reason);
}

HostLockResult HostTakeFolderLock(const std::string &, const std::string &Exe, int WaitMilliseconds,
                                  HostLock &Lock, std::string &Reason, HostLockKind Kind) {
  // A folder without GP2.EXE is no installation: the run refuses it before it writes.
  if (HostEntryKind(Exe) == HostEntry::Missing) return HostLockResult::Taken;
  // Read access is enough even for an exclusive LockFileEx, and OPEN_EXISTING never creates Exe.
  HandlePtr File = OpenLockFile(Exe, GENERIC_READ, OPEN_EXISTING, Reason);
  if (!File) return HostLockResult::Failed;
  // Far past any end the file can have: the lock keeps no read or write of it out.
  return HoldLock(std::move(File), 0x7fffffff00000000ULL, WaitMilliseconds, Kind, Lock, Reason);
}
