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

int Flush(const std::string &Path) {
  const HandlePtr File(CreateFileW(HostSystemPath(Path).c_str(), GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return File.get() != INVALID_HANDLE_VALUE && FlushFileBuffers(File.get());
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
