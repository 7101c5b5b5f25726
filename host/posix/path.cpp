// path.cpp - DOS-style paths on a POSIX host, whose names keep case
#include "host/path.h"

#include <dirent.h>
#include <memory>

#include "host/file.h"

std::string HostJoinPath(const std::string &Directory, const std::string &Name) {
  return Directory + "/" + Name;
}

namespace {
struct DirCloser {
  void operator()(DIR *Dir) const { closedir(Dir); }
};
} // namespace

std::string HostLocate(const std::string &Directory, const std::string &Name) {
  const std::string Exact = HostJoinPath(Directory, Name);
  if (HostExists(Exact)) return Exact;
  std::unique_ptr<DIR, DirCloser> Dir(opendir(Directory.empty() ? "/" : Directory.c_str()));
  if (!Dir) return Exact;
  while (const dirent *Entry = readdir(Dir.get())) {
    if (HostSameName(Entry->d_name, Name)) return HostJoinPath(Directory, Entry->d_name);
  }
  return Exact;
}

std::string HostLocatePath(const std::string &BuiltPath) {
  const size_t Slash = BuiltPath.rfind('/');
  if (Slash == std::string::npos) return HostLocate(".", BuiltPath).substr(2);
  return HostLocate(BuiltPath.substr(0, Slash), BuiltPath.substr(Slash + 1));
}

std::string HostFindPath(const std::string &Path) {
  if (HostExists(Path)) return Path;
  // Each component in turn, so a directory typed in another case is found too.
  const bool FromRoot = !Path.empty() && Path[0] == '/';
  std::string Found(FromRoot ? 1 : 0, '/');
  size_t Start = FromRoot ? 1 : 0;
  while (Start <= Path.size()) {
    size_t End = Path.find('/', Start);
    if (End == std::string::npos) End = Path.size();
    const std::string Name = Path.substr(Start, End - Start);
    if (!Name.empty()) {
      const std::string Directory = Found.empty() ? "." : Found;
      std::string Next = HostLocate(Directory, Name);
      if (Found.empty())
        Next.erase(0, 2); // no "./" in front of what the user typed
      else if (Found == "/")
        Next.erase(0, 1); // HostLocate gives "//name" below the root
      Found = Next;
    }
    Start = End + 1;
  }
  return HostExists(Found) ? Found : Path;
}

std::string HostBaseName(const std::string &Path) {
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}
