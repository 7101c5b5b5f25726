// beside.cpp - the calls that take paths by name and stage files beside them, the same on every
// host: each opens the folders its paths name and goes through the one staging primitive
#include "host/folder.h"
#include "host/folder_parts.h"
#include "host/guard.h"
#include "host/store.h"

namespace {
// The staged file's name as a path, and the file left to the caller, to sync and rename.
int HandOver(const std::string &Target, const std::string &Leaf, HostStagedFile &Staged,
             std::string &Beside) {
  Beside = HostBesidePath(Target, Leaf, Staged.Beside);
  // Clearing Beside is what hands the file over: Staged's destructor removes a file still named
  // there, and the path just built would lead to nothing. The path is built first because it needs
  // that name.
  Staged.Beside.clear();
  return 1;
}

// The by-name calls answer 0 with a text, so the error's kind is dropped here; a caller that must
// decide by kind needs the folder calls instead.
int Refuse(const HostError &Error, std::string &Reason) {
  Reason = Error.Why;
  return 0;
}
} // namespace

int HostReplaceByName(const std::string &Path, const std::vector<uint8_t> &Bytes,
                      std::string &Reason) {
  HostFolder Folder;
  std::string Leaf;
  if (HostError Error = HostOpenParentOf(Path, "cannot write a new file beside it", Folder, Leaf))
    return Refuse(Error, Reason);
  // ReplaceWritable, unlike the ReplaceRegular of the calls below, refuses a file the user has
  // marked read-only. Staging, sync and rename all happen inside this call, so nothing is left for
  // the caller to finish.
  if (HostError Error = HostReplaceFileAt(Folder, Leaf, Bytes, HostReplaceMode::ReplaceWritable))
    return Refuse(Error, Reason);
  return 1;
}

int HostWriteBeside(const std::string &Target, const std::vector<uint8_t> &Bytes,
                    std::string &Beside, std::string &Reason) {
  HostFolder Folder;
  std::string Leaf;
  HostStagedFile Staged;
  if (HostError Error = HostOpenParentOf(Target, "cannot write a new file beside it", Folder, Leaf))
    return Refuse(Error, Reason);
  // The named form of staging is needed here: a file staged without a name could not be handed
  // over as a path. On success the new file is not synced yet.
  if (HostError Error =
          HostStageFileAt(Folder, Leaf, Bytes, HostReplaceMode::ReplaceRegular, Staged))
    return Refuse(Error, Reason);
  return HandOver(Target, Leaf, Staged, Beside);
}

int HostCopyBeside(const std::string &Source, const std::string &Target, std::string &Beside,
                   std::string &Reason) {
  HostFolder From, To;
  std::string FromLeaf, ToLeaf;
  HostStagedFile Staged;
  if (HostError Error = HostOpenParentOf(Source, "cannot read", From, FromLeaf))
    return Refuse(Error, Reason);
  if (HostError Error = HostOpenParentOf(Target, "cannot write a new file beside it", To, ToLeaf))
    return Refuse(Error, Reason);
  // Only ToLeaf shapes the new name; the source folder is opened separately because it may be a
  // different one.
  if (HostError Error =
          HostStageCopyAt(From, FromLeaf, To, ToLeaf, HostReplaceMode::ReplaceRegular, Staged))
    return Refuse(Error, Reason);
  return HandOver(Target, ToLeaf, Staged, Beside);
}

int HostLinkBeside(const std::string &Existing, const std::string &Target, std::string &Beside,
                   std::string &Reason) {
  HostFolder From, To;
  std::string FromLeaf, ToLeaf;
  if (HostError Error = HostOpenParentOf(Existing, "cannot link", From, FromLeaf))
    return Refuse(Error, Reason);
  if (HostError Error = HostOpenParentOf(Target, "cannot link", To, ToLeaf))
    return Refuse(Error, Reason);
  // Declared outside the loop so that the last refusal is still there to report when every attempt
  // has failed.
  HostError Error;
  // A hard link never goes over an existing name, so a taken name is answered with the next one,
  // up to 100 times. Another kind of refusal ends the loop at once, since a new name would not
  // cure it.
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const std::string Name = HostNextBesideName(ToLeaf);
    Error = HostLinkAt(From, FromLeaf, To, Name);
    if (!Error) {
      Beside = HostBesidePath(Target, ToLeaf, Name);
      return 1;
    }
    if (Error.Kind != HostErrorKind::Exists) break;
  }
  return Refuse(Error, Reason);
}
