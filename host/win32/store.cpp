// store.cpp - files kept safely on Windows
#include "host/store.h"

#include "host/dir.h"
#include "host/file.h"
#include "host/path.h"

#include <string>
#include <vector>
#include <windows.h>

#include "host/win32/handle.h"
#include "host/win32/wide.h"

namespace {
int Fail(std::string &Reason, const char *What) {
  Reason = LastErrorReason(What, GetLastError());
  return 0;
}

std::string BesideName(const std::string &Path) {
  return Path + ".velmora-" + std::to_string(GetCurrentProcessId());
}

int Flush(const std::string &Path) {
  const HandlePtr File(CreateFileW(HostSystemPath(Path).c_str(), GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return File.get() != INVALID_HANDLE_VALUE && FlushFileBuffers(File.get());
}

// A copy through handles that share everything: the file may be open for update in this process
// (the data patch backs its files up with them open), which CopyFileEx does not allow.
int CopyShared(const std::string &Source, const std::string &Temp) {
  const HandlePtr From(CreateFileW(HostSystemPath(Source).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (From.get() == INVALID_HANDLE_VALUE) return 0;
  const HandlePtr To(CreateFileW(HostSystemPath(Temp).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW,
                                 GetFileAttributesW(HostSystemPath(Source).c_str()) &
                                     ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
                                 nullptr));
  if (To.get() == INVALID_HANDLE_VALUE) return 0;
  std::vector<char> Buffer(1 << 16);
  for (;;) {
    DWORD Got = 0, Put = 0;
    if (!ReadFile(From.get(), Buffer.data(), static_cast<DWORD>(Buffer.size()), &Got, nullptr))
      return 0;
    if (Got == 0) return 1;
    if (!WriteFile(To.get(), Buffer.data(), Got, &Put, nullptr) || Put != Got) return 0;
  }
}

int MoveOver(const std::string &From, const std::string &To) {
  return MoveFileExW(HostSystemPath(From).c_str(), HostSystemPath(To).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
} // namespace

int HostDirectoryTakesFiles(const std::string &Path) {
  if (!HostIsDirectory(Path)) return 0;
  // Windows tells this only by trying: a file that the system deletes as it is closed. The name
  // is made here, not by GetTempFileName, which takes no folder deeper than MAX_PATH.
  const std::string Name = HostJoinPath(Path, "velmora-" + std::to_string(GetCurrentProcessId()) +
                                                  "-" + std::to_string(GetTickCount64()) + ".tmp");
  const HANDLE File =
      CreateFileW(HostSystemPath(Name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (File == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(File);
  return 1;
}

int HostCopyBeside(const std::string &Source, const std::string &Target, std::string &Beside,
                   std::string &Reason) {
  const DWORD Old = GetFileAttributesW(HostSystemPath(Target).c_str());
  Beside = BesideName(Target);
  HostMakeWritable(Beside);
  DeleteFileW(HostSystemPath(Beside).c_str());
  if (!CopyFileExW(HostSystemPath(Source).c_str(), HostSystemPath(Beside).c_str(), nullptr, nullptr,
                   nullptr, COPY_FILE_FAIL_IF_EXISTS)) {
    const DWORD Error = GetLastError();
    DeleteFileW(HostSystemPath(Beside).c_str());
    if (Error != ERROR_SHARING_VIOLATION || !CopyShared(Source, Beside)) {
      DeleteFileW(HostSystemPath(Beside).c_str());
      SetLastError(Error);
      return Fail(Reason, "cannot copy");
    }
  }
  DWORD Attributes = GetFileAttributesW(HostSystemPath(Beside).c_str());
  if (Old != INVALID_FILE_ATTRIBUTES) Attributes = Old;
  Attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (!SetFileAttributesW(HostSystemPath(Beside).c_str(), Attributes)) {
    Fail(Reason, "cannot write");
    DeleteFileW(HostSystemPath(Beside).c_str());
    return 0;
  }
  return 1;
}

int HostLinkBeside(const std::string &Existing, const std::string &Target, std::string &Beside,
                   std::string &Reason) {
  Beside = BesideName(Target);
  DeleteFileW(HostSystemPath(Beside).c_str());
  if (!CreateHardLinkW(HostSystemPath(Beside).c_str(), HostSystemPath(Existing).c_str(), nullptr))
    return Fail(Reason, "cannot link");
  return 1;
}

int HostSyncFiles(const std::vector<std::string> &Paths, std::string &Reason) {
  for (const std::string &Path : Paths)
    if (!Flush(Path)) return Fail(Reason, "cannot write");
  return 1;
}

int HostRename(const std::string &From, const std::string &To, std::string &Reason) {
  HostMakeWritable(To);
  if (!MoveOver(From, To)) return Fail(Reason, "cannot rename");
  return 1;
}

void HostRemoveTree(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesW(HostSystemPath(Path).c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    HostMakeWritable(Path);
    DeleteFileW(HostSystemPath(Path).c_str());
    return;
  }
  // A junction or a link to a folder goes itself; what it points to is not the tree's.
  if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    RemoveDirectoryW(HostSystemPath(Path).c_str());
    return;
  }
  std::vector<std::string> Names;
  HostListDirectory(Path, &Names);
  for (const std::string &Name : Names)
    HostRemoveTree(Path + "\\" + Name);
  RemoveDirectoryW(HostSystemPath(Path).c_str());
}

void HostSyncDirectory(const std::string &) {
  // A rename with MOVEFILE_WRITE_THROUGH is durable when it returns.
}

std::string HostProgramDirectory() {
  wchar_t Path[32768];
  const DWORD Length = GetModuleFileNameW(nullptr, Path, 32768);
  if (Length == 0 || Length >= 32768) return "";
  const std::string Whole = HostUtf8(std::wstring(Path, Length));
  const size_t Slash = Whole.find_last_of("\\/");
  return Slash == std::string::npos ? "" : Whole.substr(0, Slash);
}
