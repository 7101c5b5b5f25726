// browser.cpp - the default browser on a POSIX desktop, through xdg-open and a private page
#include "host/browser.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/opener.h"
#include "host/random.h"

namespace {
// $XDG_RUNTIME_DIR when it is a folder of this user's that no one else may enter, else the
// temporary folder.
std::string PrivateFolder() {
  const char *Runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat Info;
  if (Runtime && Runtime[0] == '/' && lstat(Runtime, &Info) == 0 && S_ISDIR(Info.st_mode) &&
      Info.st_uid == getuid() && (Info.st_mode & 077) == 0)
    return Runtime;
  const char *Temporary = std::getenv("TMPDIR");
  return Temporary && Temporary[0] == '/' ? Temporary : "/tmp";
}

// A new file of this user's alone holding Text; "" when none could be made.
std::string WritePrivate(const std::string &Text) {
  unsigned char Random[8];
  if (!HostRandomBytes(Random, sizeof Random)) return "";
  std::string Name = PrivateFolder() + "/velmora-studio-" + std::to_string(getpid()) + "-";
  for (const unsigned char Byte : Random) {
    Name += "0123456789abcdef"[Byte >> 4];
    Name += "0123456789abcdef"[Byte & 15];
  }
  Name += ".html";
  // Never over anything that is there: a name another user planted in /tmp is refused.
  const int File = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (File < 0) return "";
  size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t Wrote = write(File, Text.data() + Done, Text.size() - Done);
    if (Wrote <= 0) break;
    Done += static_cast<size_t>(Wrote);
  }
  if (close(File) != 0 || Done != Text.size()) {
    unlink(Name.c_str());
    return "";
  }
  return Name;
}
} // namespace

HostBrowserPage::~HostBrowserPage() {
  if (!Path.empty()) unlink(Path.c_str());
}

int HostOpenBrowser(const std::string &Url, HostBrowserPage &Page) {
  Page.Path = WritePrivate(HostForwardingPage(Url));
  if (Page.Path.empty()) return 0;
  return HostOpenWith(Page.Path, "");
}
