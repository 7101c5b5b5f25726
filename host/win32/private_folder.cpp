// private_folder.cpp - a folder of the process's own under the user's temporary folder, on
// Windows: an access list that grants the user alone
#include "host/private_folder.h"

#include <memory>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include "host/win32/wide.h"

namespace {
// Makes, removes and sweeps up folders named after a prefix and the process id, such as
// "app-1234", in the temporary folder. Making one builds an access list from the process's token
// and passes it to the call that creates the folder, so the folder never exists with wider access.
// The sweep reads the id back out of each name and removes the folder only when no such process
// runs. Both removal and sweep go through Remove, which refuses links.
std::wstring TemporaryFolder() {
  wchar_t Folder[MAX_PATH + 1];
  const DWORD Length = GetTempPathW(MAX_PATH + 1, Folder);
  // A buffer that is too small is reported by a length above MAX_PATH, with no path to use.
  if (Length == 0 || Length > MAX_PATH) return L"";
  std::wstring Path(Folder, Length);
  // Callers add their own backslash, so the one GetTempPathW leaves at the end is cut: "C:\Temp\"
  // becomes "C:\Temp".
  while (!Path.empty() && (Path.back() == L'\\' || Path.back() == L'/'))
    Path.pop_back();
  return Path;
}

// Errors without a kind of their own become Io, such as that of a folder that is not empty when
// RemoveDirectoryW is called.
HostError Failed(const std::string &Path, DWORD Error) {
  const HostErrorKind Kind = Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND
                                 ? HostErrorKind::NotFound
                             : Error == ERROR_ALREADY_EXISTS ? HostErrorKind::Exists
                             : Error == ERROR_ACCESS_DENIED  ? HostErrorKind::Refused
                                                             : HostErrorKind::Io;
  return HostFail(Kind, LastErrorReason(Path.c_str(), Error));
}

struct LocalFreer {
  void operator()(void *Memory) const { LocalFree(Memory); }
};

// "D:P(A;OICI;FA;;;<the user's SID>)": full control for the user alone, nothing inherited from
// the temporary folder.
std::unique_ptr<void, LocalFreer> UserOnly(DWORD &Error) {
  HANDLE Token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &Token)) {
    Error = GetLastError();
    return nullptr;
  }
  DWORD Size = 0;
  // This first call is expected to fail: it only puts the needed size into Size, which stays 0 if
  // even that cannot be told.
  GetTokenInformation(Token, TokenUser, nullptr, 0, &Size);
  std::vector<unsigned char> User(Size ? Size : 1);
  wchar_t *Sid = nullptr;
  const BOOL Got =
      Size && GetTokenInformation(Token, TokenUser, User.data(), Size, &Size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(User.data())->User.Sid, &Sid);
  // Read before CloseHandle, which may change the last error. The value means something only when
  // null is returned.
  Error = GetLastError();
  CloseHandle(Token);
  if (!Got) return nullptr;
  // OICI hands the same entry down to the files and folders made inside.
  const std::wstring Sddl = L"D:P(A;OICI;FA;;;" + std::wstring(Sid) + L")";
  LocalFree(Sid);
  PSECURITY_DESCRIPTOR Descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(Sddl.c_str(), SDDL_REVISION_1,
                                                            &Descriptor, nullptr)) {
    Error = GetLastError();
    return nullptr;
  }
  return std::unique_ptr<void, LocalFreer>(Descriptor);
}

// The folder and its files; a reparse point in its place is not followed, and refused.
HostError Remove(const std::wstring &Folder, const std::string &Shown) {
  // These are the attributes of the name itself, so a link shows up as a reparse point rather than
  // as its target.
  const DWORD Attributes = GetFileAttributesW(Folder.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return Failed(Shown, GetLastError());
  if (!(Attributes & FILE_ATTRIBUTE_DIRECTORY) || (Attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return HostFail(HostErrorKind::Link, Shown + " is not a folder of its own");
  WIN32_FIND_DATAW Found;
  const HANDLE Find = FindFirstFileW((Folder + L"\\*").c_str(), &Found);
  if (Find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring Name = Found.cFileName;
      if (Name == L"." || Name == L"..") continue;
      const std::wstring Entry = Folder + L"\\" + Name;
      // A link goes itself; a folder only when it is empty, which none of ours holds.
      if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryW(Entry.c_str());
      else
        DeleteFileW(Entry.c_str());
    } while (FindNextFileW(Find, &Found));
    // The search keeps the folder open, so it is closed before the folder itself is removed.
    FindClose(Find);
  }
  // Failed deletions in the loop show up here: an entry that is still there makes this call fail.
  if (!RemoveDirectoryW(Folder.c_str())) return Failed(Shown, GetLastError());
  return {};
}

// Returns 1 only when the process is known to be gone; a doubtful case gives 0, which keeps the
// folder. At most nine digits are taken, so the largest id, 999999999, fits a DWORD and std::stoul
// cannot throw.
int NoSuchProcess(const std::wstring &Id) {
  if (Id.empty() || Id.size() > 9 || Id.find_first_not_of(L"0123456789") != std::wstring::npos)
    return 0;
  const DWORD Pid = static_cast<DWORD>(std::stoul(Id));
  if (Pid == GetCurrentProcessId()) return 0;
  const HANDLE Process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Pid);
  // An id that no process has gives ERROR_INVALID_PARAMETER; another error, such as denied access,
  // may mean that it runs.
  if (!Process) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD Code = 0;
  // An ended process can still be opened while someone holds a handle to it; its exit code tells
  // it has ended.
  const BOOL Ended = GetExitCodeProcess(Process, &Code) && Code != STILL_ACTIVE;
  CloseHandle(Process);
  return Ended;
}
} // namespace

HostError HostMakePrivateFolder(const std::string &Prefix, std::string &Path) {
  const std::wstring Parent = TemporaryFolder();
  if (Parent.empty()) return Failed("the temporary folder", GetLastError());
  const std::wstring Folder =
      Parent + L"\\" + HostUtf16(Prefix) + L"-" + std::to_wstring(GetCurrentProcessId());
  // Set before the steps that can fail, as their errors name this path.
  Path = HostUtf8(Folder);
  DWORD Error = 0;
  const std::unique_ptr<void, LocalFreer> Descriptor = UserOnly(Error);
  if (!Descriptor) return Failed(Path, Error);
  SECURITY_ATTRIBUTES Security{sizeof Security, Descriptor.get(), FALSE};
  // Creation fails on a name already taken, so success means that the folder is new and carries
  // this access list.
  if (CreateDirectoryW(Folder.c_str(), &Security)) return {};
  Error = GetLastError();
  if (Error != ERROR_ALREADY_EXISTS) return Failed(Path, Error);
  // Left by a killed process of the same id: ours to clear.
  if (HostError Left = Remove(Folder, Path)) return Left;
  // Tried once more only: if the name is taken again by now, the call fails and the existing
  // folder is not used.
  if (!CreateDirectoryW(Folder.c_str(), &Security)) return Failed(Path, GetLastError());
  return {};
}

HostError HostRemovePrivateFolder(const std::string &Path) {
  return Remove(HostUtf16(Path), Path);
}

void HostRemoveLeftPrivateFolders(const std::string &Prefix) {
  const std::wstring Parent = TemporaryFolder();
  if (Parent.empty()) return;
  const std::wstring Start = HostUtf16(Prefix) + L"-";
  // Names are collected first and removed after the search is closed, so the listing does not
  // change while it is walked.
  std::vector<std::wstring> Left;
  WIN32_FIND_DATAW Found;
  const HANDLE Find = FindFirstFileW((Parent + L"\\" + Start + L"*").c_str(), &Found);
  if (Find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring Name = Found.cFileName;
    // The search pattern ignores case and can match short names too, so the prefix is compared
    // again exactly before the rest is read as an id.
    if (Name.rfind(Start, 0) == 0 && NoSuchProcess(Name.substr(Start.size()))) Left.push_back(Name);
  } while (FindNextFileW(Find, &Found));
  FindClose(Find);
  for (const std::wstring &Name : Left)
    Remove(Parent + L"\\" + Name, HostUtf8(Parent + L"\\" + Name));
}
