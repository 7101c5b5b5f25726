// fs.cpp - files on Windows: opening and what is done by name, through the W functions
#include "host/access_parts.h"
#include "host/file.h"
#include "host/positioned.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "host/win32/handle.h"
#include "host/win32/wide.h"

// A read mode opens only a file on disk: a device (CON, NUL, COM1) or a pipe is refused.
static FilePtr OnlyADiskFile(std::FILE *File) {
  if (!File) return {};
  const HANDLE Handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(File)));
  if (GetFileType(Handle) == FILE_TYPE_DISK) return FilePtr(File);
  std::fclose(File);
  errno = ENXIO;
  return {};
}

std::string HostErrnoReason(const char *What, int Error) {
  if (Error == HostErrnoInvalidName) return std::string(What) + ": Invalid name";
  return std::string(What) + ": " + std::strerror(Error);
}

static FilePtr OpenByName(const std::string &Path, const char *Mode) {
  std::wstring Plain;
  for (const char *C = Mode; *C; ++C)
    if (*C != 'x') Plain += static_cast<wchar_t>(*C);
  const std::wstring Name = HostSystemPath(Path);
  if (Mode[0] == 'r') return OnlyADiskFile(_wfopen(Name.c_str(), Plain.c_str()));
  if (Plain.size() == std::strlen(Mode)) return FilePtr(_wfopen(Name.c_str(), Plain.c_str()));
  // The system runtime's fopen knows no "x": the exclusive create is asked of the file itself.
  const int Fd =
      _wopen(Name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (Fd < 0) return {};
  std::FILE *File = _wfdopen(Fd, Plain.c_str());
  if (!File) {
    const int Error = errno;
    _close(Fd);
    DeleteFileW(Name.c_str());
    errno = Error;
  }
  return FilePtr(File);
}

FilePtr HostOpen(const std::string &Path, const char *Mode) {
  SetLastError(0);
  FilePtr File = OpenByName(Path, Mode);
  // The runtime words a name the system refuses as a wrong argument; the host's own words say
  // what it is.
  if (!File && GetLastError() == ERROR_INVALID_NAME) errno = HostErrnoInvalidName;
  return File;
}

void HostMakeWritable(const std::string &Path) {
  const std::wstring Name = HostSystemPath(Path);
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY) &&
      !(Attributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)))
    SetFileAttributesW(Name.c_str(), Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

std::string HostAccessOf(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesW(HostSystemPath(Path).c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES ||
      (Attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)))
    return "";
  return (Attributes & FILE_ATTRIBUTE_READONLY) ? "0444:-1:-1" : "0666:-1:-1";
}

int HostSetAccess(const std::string &Path, const std::string &Access, std::string &Reason) {
  unsigned Mode = 0;
  long long Owner = -1, Group = -1;
  if (!ParseHostAccess(Access, Mode, Owner, Group, Reason)) return 0;
  const std::wstring Name = HostSystemPath(Path);
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES ||
      (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    Reason = "it is not a regular file";
    return 0;
  }
  // The owner's write bit is the read-only attribute; the rest has no Windows counterpart.
  const DWORD Wanted = (Mode & 0200) ? Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                     : Attributes | FILE_ATTRIBUTE_READONLY;
  if (Wanted != Attributes && !SetFileAttributesW(Name.c_str(), Wanted)) {
    Reason = "cannot set its read-only attribute";
    return 0;
  }
  return 1;
}

int HostCouldWrite(const std::string &Path) {
  const std::wstring Name = HostSystemPath(Path);
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES ||
      (Attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)))
    return 0;
  // The read-only mark is cleared first; the system's own rights are asked without it.
  const HANDLE File = CreateFileW(
      Name.c_str(), (Attributes & FILE_ATTRIBUTE_READONLY) ? FILE_WRITE_ATTRIBUTES : GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(File);
  return 1;
}

int HostExists(const std::string &Path) {
  return GetFileAttributesW(HostSystemPath(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int HostIsRegularFile(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesW(HostSystemPath(Path).c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES &&
         !(Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

HostPathKind HostOutputKind(const std::string &Path) {
  const std::wstring Name = HostSystemPath(Path);
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  if (Attributes != INVALID_FILE_ATTRIBUTES) {
    if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) return HostPathKind::Link;
    if (Attributes & FILE_ATTRIBUTE_DIRECTORY) return HostPathKind::Directory;
    if (Attributes & FILE_ATTRIBUTE_DEVICE) return HostPathKind::Device;
  } else if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND) {
    return HostPathKind::Missing;
  }
  // CON, NUL or a pipe may show the attributes of a file, or none: what a handle to them is
  // tells. Opened for no access at all, which reads and writes nothing.
  const HandlePtr Handle(CreateFileW(
      Name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (Handle.get() == INVALID_HANDLE_VALUE) return HostPathKind::Missing;
  switch (GetFileType(Handle.get())) {
  case FILE_TYPE_DISK:
    return HostPathKind::Regular;
  case FILE_TYPE_CHAR:
    return HostPathKind::Device;
  case FILE_TYPE_PIPE:
    return HostPathKind::Fifo;
  default:
    return HostPathKind::Other;
  }
}

void HostDelete(const std::string &Path) {
  DeleteFileW(HostSystemPath(Path).c_str());
}

namespace {
// The volume and the file's index on it; 0 when the file cannot be opened.
int FileIdentity(const std::string &Path, BY_HANDLE_FILE_INFORMATION *Info) {
  const HandlePtr File(CreateFileW(HostSystemPath(Path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return File.get() != INVALID_HANDLE_VALUE && GetFileInformationByHandle(File.get(), Info);
}
} // namespace

int HostSameFile(const std::string &A, const std::string &B) {
  BY_HANDLE_FILE_INFORMATION First, Second;
  return FileIdentity(A, &First) && FileIdentity(B, &Second) &&
         First.dwVolumeSerialNumber == Second.dwVolumeSerialNumber &&
         First.nFileIndexHigh == Second.nFileIndexHigh &&
         First.nFileIndexLow == Second.nFileIndexLow;
}

// The runtime's seek, then the transfer: its streams have no positioned calls of their own.
size_t HostSystemReadAt(std::FILE *File, int64_t Offset, void *Buffer, size_t Count) {
  return HostSeek(File, Offset) ? std::fread(Buffer, 1, Count, File) : 0;
}

int HostSystemWriteAt(std::FILE *File, int64_t Offset, const void *Buffer, size_t Count) {
  return HostSeek(File, Offset) && std::fwrite(Buffer, 1, Count, File) == Count;
}

FilePtr HostOpenScratch(const std::vector<uint8_t> &Bytes) {
  wchar_t Folder[MAX_PATH + 1];
  wchar_t Name[MAX_PATH + 1];
  const DWORD Length = GetTempPathW(MAX_PATH + 1, Folder);
  if (Length == 0 || Length > MAX_PATH || !GetTempFileNameW(Folder, L"vel", 0, Name)) return {};
  const HANDLE Handle = CreateFileW(Name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(Name);
    return {};
  }
  const int Fd = _open_osfhandle(reinterpret_cast<intptr_t>(Handle), _O_RDWR | _O_BINARY);
  if (Fd < 0) {
    CloseHandle(Handle);
    return {};
  }
  FilePtr File(_fdopen(Fd, "w+b"));
  if (!File) {
    _close(Fd);
    return {};
  }
  // Unbuffered as the game files are, so that stream and positioned calls see the same bytes.
  std::setvbuf(File.get(), nullptr, _IONBF, 0);
  if (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), File.get()) != Bytes.size())
    return {};
  std::rewind(File.get());
  return File;
}
