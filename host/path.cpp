// path.cpp - DOS-style paths on this host
#include "host/path.h"

#include <dirent.h>
#include <memory>

#include "host/file.h"

std::string HostJoinPath(const std::string &Directory, const std::string &Name) {
  return Directory + "/" + Name;
}

static char FoldCase(char C) {
  return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}

int HostSameName(const std::string &A, const std::string &B) {
  if (A.size() != B.size()) return 0;
  for (size_t i = 0; i < A.size(); ++i)
    if (FoldCase(A[i]) != FoldCase(B[i])) return 0;
  return 1;
}

namespace {
struct DirCloser {
  void operator()(DIR *Dir) const { closedir(Dir); }
};
} // namespace

std::string HostLocate(const std::string &Directory, const std::string &Name) {
  const std::string Exact = HostJoinPath(Directory, Name);
  // An exact match wins before the folder is read, so an entry differing only in case can't
  // displace it.
  if (HostExists(Exact)) return Exact;
  // An empty Directory means the root here, as the join then gives "/Name".
  std::unique_ptr<DIR, DirCloser> Dir(opendir(Directory.empty() ? "/" : Directory.c_str()));
  if (!Dir) return Exact;
  while (const dirent *Entry = readdir(Dir.get())) {
    // Among entries that differ only in case, the first one readdir returns is taken, in no set
    // order.
    if (HostSameName(Entry->d_name, Name)) return HostJoinPath(Directory, Entry->d_name);
  }
  return Exact;
}

std::string HostLocatePath(const std::string &BuiltPath) {
  const size_t Slash = BuiltPath.rfind('/');
  // A bare "GP2.EXE" comes back from "." as, say, "./gp2.exe"; substr(2) drops the "./" again.
  if (Slash == std::string::npos) return HostLocate(".", BuiltPath).substr(2);
  // "/GP2.EXE" splits into "" and "GP2.EXE", the root case of HostLocate.
  return HostLocate(BuiltPath.substr(0, Slash), BuiltPath.substr(Slash + 1));
}
