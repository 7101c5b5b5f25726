// store.cpp - files kept safely on Windows
#include "host/store.h"

#include "host/dir.h"

#include <vector>
#include <windows.h>

#include "host/win32/handle.h"

namespace {
int Fail(std::string &Reason, const char *What) {
  Reason = std::string(What) + ": system error " + std::to_string(GetLastError());
  return 0;
}

std::string BesideName(const std::string &Path) {
  return Path + ".velmora-" + std::to_string(GetCurrentProcessId());
}

// Clears the read-only mark, without which a file cannot be replaced or deleted.
void MakeWritable(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesA(Path.c_str());
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(Path.c_str(), Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

int Flush(const std::string &Path) {
  const HandlePtr File(CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  return File.get() != INVALID_HANDLE_VALUE && FlushFileBuffers(File.get());
}

// A copy through handles that share everything: the file may be open for update in this process
// (the data patch backs its files up with them open), which CopyFileEx does not allow.
int CopyShared(const std::string &Source, const std::string &Temp) {
  const HandlePtr From(CreateFileA(Source.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (From.get() == INVALID_HANDLE_VALUE) return 0;
  const HandlePtr To(CreateFileA(
      Temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      GetFileAttributesA(Source.c_str()) & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY), nullptr));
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
  return MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
} // namespace

int HostDirectoryTakesFiles(const std::string &Path) {
  if (!HostIsDirectory(Path)) return 0;
  // Windows tells this only by trying: a file that the system deletes as it is closed.
  char Name[MAX_PATH + 1];
  if (!GetTempFileNameA(Path.c_str(), "vel", 1, Name)) return 0;
  const HANDLE File = CreateFileA(Name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (File == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(File);
  return 1;
}

int HostCopyBeside(const std::string &Source, const std::string &Target, std::string &Beside,
                   std::string &Reason) {
  const DWORD Old = GetFileAttributesA(Target.c_str());
  Beside = BesideName(Target);
  MakeWritable(Beside);
  DeleteFileA(Beside.c_str());
  if (!CopyFileExA(Source.c_str(), Beside.c_str(), nullptr, nullptr, nullptr,
                   COPY_FILE_FAIL_IF_EXISTS)) {
    const DWORD Error = GetLastError();
    DeleteFileA(Beside.c_str());
    if (Error != ERROR_SHARING_VIOLATION || !CopyShared(Source, Beside)) {
      DeleteFileA(Beside.c_str());
      SetLastError(Error);
      return Fail(Reason, "cannot copy");
    }
  }
  DWORD Attributes = GetFileAttributesA(Beside.c_str());
  if (Old != INVALID_FILE_ATTRIBUTES) Attributes = Old;
  Attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (!SetFileAttributesA(Beside.c_str(), Attributes)) {
    Fail(Reason, "cannot write");
    DeleteFileA(Beside.c_str());
    return 0;
  }
  return 1;
}

int HostLinkBeside(const std::string &Existing, const std::string &Target, std::string &Beside,
                   std::string &Reason) {
  Beside = BesideName(Target);
  DeleteFileA(Beside.c_str());
  if (!CreateHardLinkA(Beside.c_str(), Existing.c_str(), nullptr))
    return Fail(Reason, "cannot link");
  return 1;
}

int HostSyncFiles(const std::vector<std::string> &Paths, std::string &Reason) {
  for (const std::string &Path : Paths)
    if (!Flush(Path)) return Fail(Reason, "cannot write");
  return 1;
}

int HostWriteTextFile(const std::string &Path, const std::string &Text, std::string &Reason) {
  const std::string Temp = BesideName(Path);
  DeleteFileA(Temp.c_str());
  {
    const HandlePtr File(CreateFileA(Temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (File.get() == INVALID_HANDLE_VALUE)
      return Fail(Reason, "cannot write a new file beside it");
    DWORD Put = 0;
    if (!WriteFile(File.get(), Text.data(), static_cast<DWORD>(Text.size()), &Put, nullptr) ||
        Put != Text.size() || !FlushFileBuffers(File.get())) {
      Fail(Reason, "cannot write");
      DeleteFileA(Temp.c_str());
      return 0;
    }
  }
  if (!MoveOver(Temp, Path)) {
    Fail(Reason, "cannot write");
    DeleteFileA(Temp.c_str());
    return 0;
  }
  return 1;
}

int HostRename(const std::string &From, const std::string &To, std::string &Reason) {
  MakeWritable(To);
  if (!MoveOver(From, To)) return Fail(Reason, "cannot rename");
  return 1;
}

void HostRemoveTree(const std::string &Path) {
  const DWORD Attributes = GetFileAttributesA(Path.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    MakeWritable(Path);
    DeleteFileA(Path.c_str());
    return;
  }
  std::vector<std::string> Names;
  WIN32_FIND_DATAA Found;
  const HANDLE Search = FindFirstFileA((Path + "\\*").c_str(), &Found);
  if (Search != INVALID_HANDLE_VALUE) {
    do {
      const std::string Name = Found.cFileName;
      if (Name != "." && Name != "..") Names.push_back(Name);
    } while (FindNextFileA(Search, &Found));
    FindClose(Search);
  }
  for (const std::string &Name : Names)
    HostRemoveTree(Path + "\\" + Name);
  RemoveDirectoryA(Path.c_str());
}

void HostSyncDirectory(const std::string &) {
  // A rename with MOVEFILE_WRITE_THROUGH is durable when it returns.
}

std::string HostProgramDirectory() {
  char Path[MAX_PATH + 1];
  const DWORD Length = GetModuleFileNameA(nullptr, Path, sizeof Path);
  if (Length == 0 || Length >= sizeof Path) return "";
  const std::string Whole(Path, Length);
  const size_t Slash = Whole.find_last_of("\\/");
  return Slash == std::string::npos ? "" : Whole.substr(0, Slash);
}
