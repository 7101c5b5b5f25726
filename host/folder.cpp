// folder.cpp - the part of the folders resolved once that is the same on every host: relative
// paths taken apart, and the names of new files beside a target
#include "host/folder.h"
#include "host/folder_parts.h"
#include "host/path.h"

#include <cctype>

// Works on the text alone and never asks the file system. "a//./b" gives a and b; "" and "." give
// no parts, which stands for the folder itself. After a refusal Parts may hold the names before
// the refused one.
HostError HostRelativeParts(const std::string &Relative, std::vector<std::string> &Parts) {
  Parts.clear();
#ifdef _WIN32
  const auto Separator = [](char C) { return C == '/' || C == '\\'; };
#else
  const auto Separator = [](char C) { return C == '/'; };
#endif
  // Tested before the split, which skips empty names and would turn "/a" into a plain "a".
  if (!Relative.empty() && Separator(Relative[0]))
    return HostFail(HostErrorKind::Outside, "an absolute path leads out of the folder");
  size_t At = 0;
  // At may equal the size: "a/" then yields one last empty name, which is skipped, and "" gets one
  // pass. The step past the end stops the loop.
  while (At <= Relative.size()) {
    size_t End = At;
    while (End < Relative.size() && !Separator(Relative[End]))
      ++End;
    const std::string Name = Relative.substr(At, End - At);
    // Refused outright, not cancelled against the name before it, so "a/../b" is refused too.
    if (Name == "..") return HostFail(HostErrorKind::Outside, "\"..\" leads out of the folder");
#ifdef _WIN32
    if (Name.find(':') != std::string::npos)
      return HostFail(HostErrorKind::Outside, "a drive or a stream leads out of the folder");
#endif
    if (!Name.empty() && Name != ".") Parts.push_back(Name);
    At = End + 1;
  }
  return {};
}

// Joins the first Count parts: a, b, c with 2 give "a/b", the parent of c. A Count of 0 gives "",
// the folder itself.
std::string HostJoinParts(const std::vector<std::string> &Parts, size_t Count) {
#ifdef _WIN32
  const char *Separator = "\\";
#else
  const char *Separator = "/";
#endif
  std::string Joined;
  for (size_t i = 0; i < Count && i < Parts.size(); ++i)
    Joined += (i ? Separator : "") + Parts[i];
  return Joined;
}

// Link and Missing keep kinds of their own so that callers can tell them apart; whatever else
// stands there becomes NotRegular, with its kind in the words.
HostError HostNotWhatIsNeeded(HostPathKind Kind, const std::string &Shown, const char *Needed) {
#ifdef _WIN32
  const char *Link = " is a reparse point (a link)";
#else
  const char *Link = " is a symbolic link";
#endif
  if (Kind == HostPathKind::Link) return HostFail(HostErrorKind::Link, Shown + Link);
  if (Kind == HostPathKind::Missing)
    return HostFail(HostErrorKind::NotFound, Shown + " does not exist");
  return HostFail(HostErrorKind::NotRegular,
                  Shown + " is " + HostPathKindName(Kind) + ", not " + Needed);
}

HostError HostNotAFile() {
  return HostFail(HostErrorKind::NotRegular, "it is a folder, not a file");
}

HostError HostTooLarge(int64_t Limit) {
  return HostFail(HostErrorKind::Refused, "it is larger than " + std::to_string(Limit) + " bytes");
}

std::string HostPathIn(const HostFolder &Folder, const std::string &Relative) {
  // Spelled with the host's separator; a path that leads outside is shown as it was given.
  std::vector<std::string> Parts;
  // A HostError is true when it is a refusal, so the first choice is the path as given.
  const std::string Shown =
      HostRelativeParts(Relative, Parts) ? Relative : HostJoinParts(Parts, Parts.size());
  if (Shown.empty()) return Folder.Path;
  if (Folder.Path.empty()) return Shown;
  return HostJoinPath(Folder.Path, Shown);
}

HostError HostOpenParentOf(const std::string &Path, const char *What, HostFolder &Folder,
                           std::string &Leaf) {
#ifdef _WIN32
  const size_t Slash = Path.find_last_of(Path.size() == 2 && Path[1] == ':' ? ":" : "/\\");
#else
  const size_t Slash = Path.rfind('/');
#endif
  Leaf = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  // "x" gives the folder "." and "a/b/x" gives "a/b". For "/x" the slash itself is kept, as
  // cutting it off would leave an empty path instead of the root.
  const std::string Above =
      Slash == std::string::npos ? "." : Path.substr(0, Slash == 0 ? 1 : Slash);
  return HostOpenFolderNamed(Above, What, Folder);
}

// Leaf must be the end of Path, as HostOpenParentOf gives it. Cutting by length keeps the caller's
// own spelling of the folder: "a/b/x" with the leaf "x" becomes "a/b/" and Name.
std::string HostBesidePath(const std::string &Path, const std::string &Leaf,
                           const std::string &Name) {
  return Path.substr(0, Path.size() - Leaf.size()) + Name;
}

// HostIsBesideName has to recognise whatever is built here, so the two change together.
std::string HostBesideName(const std::string &Name, unsigned long Process, unsigned long N) {
  return Name + ".velmora-" + std::to_string(Process) + "-" + std::to_string(N);
}

static size_t Digits(const std::string &Text, size_t At) {
  size_t End = At;
  // The cast is needed because isdigit is undefined for a negative char, which a byte above 127
  // may be.
  while (End < Text.size() && std::isdigit(static_cast<unsigned char>(Text[End])))
    ++End;
  return End - At;
}

int HostIsBesideName(const std::string &Name) {
  static const std::string Mark = ".velmora-";
  // The last mark counts, since the target's own name may contain one. A mark at position 0 has no
  // target before it and is not accepted.
  const size_t At = Name.rfind(Mark);
  if (At == std::string::npos || At == 0) return 0;
  size_t Next = At + Mark.size();
  const size_t Process = Digits(Name, Next);
  if (Process == 0) return 0;
  Next += Process;
  if (Next == Name.size()) return 1;
  if (Name[Next] != '-') return 0;
  // In "a.velmora-12-3" the process takes two digits and the count one, which ends the name.
  // "a.velmora-12-" has no count and "a.velmora-12-3x" goes on after it, so both are turned down.
  const size_t Count = Digits(Name, Next + 1);
  return Count > 0 && Next + 1 + Count == Name.size();
}

HostFolder::~HostFolder() {
  HostCloseFolderHandle(Handle);
}

HostFolder::HostFolder(HostFolder &&Other) noexcept
    : Handle(Other.Handle), Path(std::move(Other.Path)) {
  // The handle now has one owner; otherwise both destructors would close it.
  Other.Handle = -1;
}

HostFolder &HostFolder::operator=(HostFolder &&Other) noexcept {
  // Without this test, assigning a folder to itself would close the handle it goes on holding.
  if (this != &Other) {
    HostCloseFolderHandle(Handle);
    Handle = Other.Handle;
    Path = std::move(Other.Path);
    Other.Handle = -1;
  }
  return *this;
}

HostError HostOpenFolder(const std::string &Path, HostFolder &Folder) {
  return HostOpenFolderNamed(Path, "cannot open the folder", Folder);
}

HostError HostReplaceFileAt(const HostFolder &Folder, const std::string &Relative,
                            const std::vector<uint8_t> &Bytes, HostReplaceMode Mode) {
  HostStagedFile Staged;
  if (HostError Error = HostStageUnnamedFileAt(Folder, Relative, Bytes, Mode, Staged)) return Error;
  // The sync must come before the rename: the other way round, a crash could leave the name on a
  // file whose content never reached the disk. A refusal at either step returns with Staged
  // uncommitted, and its destructor removes the new file.
  if (HostError Error = HostSyncStaged({&Staged})) return Error;
  if (HostError Error = HostCommitStaged(Staged)) return Error;
  // The new content is complete whatever happens here; the folder's sync makes the rename
  // itself durable.
  HostSyncFolder(Staged.Folder);
  return {};
}

HostError HostEntryAt(const HostFolder &Folder, const std::string &Relative, HostPathKind &Kind) {
  HostFileInfo Info;
  HostError Error = HostFileInfoAt(Folder, Relative, Info);
  // Set on a refusal too, so the error must be looked at first: Missing means that nothing is
  // there only when there is no refusal.
  Kind = Info.Kind;
  return Error;
}

HostStagedFile::HostStagedFile(HostStagedFile &&Other) noexcept
    : Folder(std::move(Other.Folder)), Name(std::move(Other.Name)), Beside(std::move(Other.Beside)),
      File(Other.File), Mode(Other.Mode), ReadOnlyAfter(Other.ReadOnlyAfter),
      Unnamed(Other.Unnamed) {
  // Both must be emptied: File so that the handle keeps one owner, Beside so that Other's
  // destructor does not remove the file that has just moved. A moved-from string is not sure to be
  // empty, hence the clear.
  Other.File = -1;
  Other.Beside.clear();
}

HostStagedFile &HostStagedFile::operator=(HostStagedFile &&Other) noexcept {
  if (this != &Other) {
    // Gone takes the folder along with the name, so the old file is removed in its own folder even
    // though Folder is overwritten below.
    HostStagedFile Gone(std::move(*this)); // what this held is removed as it goes
    Folder = std::move(Other.Folder);
    Name = std::move(Other.Name);
    Beside = std::move(Other.Beside);
    File = Other.File;
    Mode = Other.Mode;
    ReadOnlyAfter = Other.ReadOnlyAfter;
    Unnamed = Other.Unnamed;
    Other.File = -1;
    Other.Beside.clear();
  }
  return *this;
}

namespace {
// Leaf in Dir and everything below it, never through a link; a refusal names the first thing
// that stayed.
HostError RemoveTree(const HostFolder &Dir, const std::string &Leaf) {
  // Puts the path before the reason. Refusals from the recursion already carry the path of the
  // deeper entry, so they are passed up without it.
  const auto Named = [&](HostError Error) {
    Error.Why = HostPathIn(Dir, Leaf) + ": " + Error.Why;
    return Error;
  };
  HostPathKind Kind = HostPathKind::Missing;
  if (HostError Error = HostEntryAt(Dir, Leaf, Kind)) return Named(Error);
  // A link to a folder has the kind Link, so it is not entered and only the link itself goes.
  if (Kind == HostPathKind::Directory) {
    HostFolder Below;
    std::vector<std::string> Names;
    if (HostError Error = HostOpenFolderBeneath(Dir, Leaf, Below)) return Named(Error);
    // The names are all read before the first removal, so the listing does not change underneath
    // the loop.
    if (HostError Error = HostListFolder(Below, Names)) return Named(Error);
    // The content goes first because HostRemoveAt takes only an empty folder. The first refusal
    // stops the work, and what was removed until then stays removed.
    for (const std::string &Name : Names)
      if (HostError Error = RemoveTree(Below, Name)) return Error;
  }
  if (HostError Error = HostRemoveAt(Dir, Leaf)) return Named(Error);
  return {};
}
} // namespace

HostError HostRemoveTreeAt(const HostFolder &Folder, const std::string &Relative) {
  std::vector<std::string> Parts;
  if (HostError Error = HostRelativeParts(Relative, Parts)) return Error;
  if (Parts.empty()) return HostFail(HostErrorKind::Refused, "the folder itself is not removed");
  HostFolder Dir;
  // For "a/b/c" this opens "a/b" beneath Folder, and only the single name c is handed on, so the
  // way to it is resolved once.
  if (HostError Error = HostOpenFolderBeneath(Folder, HostJoinParts(Parts, Parts.size() - 1), Dir))
    return Error;
  HostPathKind Kind = HostPathKind::Missing;
  if (HostError Error = HostEntryAt(Dir, Parts.back(), Kind)) return Error;
  // HostEntryAt does not refuse a missing entry, so NotFound has to be decided here.
  if (Kind == HostPathKind::Missing) return HostFail(HostErrorKind::NotFound, "it does not exist");
  return RemoveTree(Dir, Parts.back());
}
