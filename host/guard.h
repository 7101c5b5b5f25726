// guard.h - what the store of a game directory needs of the host beyond plain files: names seen
// without following links, files read without following them, a lock held by one program at a
// time, new files that take the owner and mode of the ones they replace, and the room left
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/folder.h" // HostIsBesideName

// What stands under a name, the name itself never followed: a symbolic link (on Windows any
// reparse point, a junction included) is a Link whatever it points to.
enum class HostEntry { Missing, File, Directory, Link, Other };
HostEntry HostEntryKind(const std::string &Path);

// The whole content of the regular file Path, opened without following a link at its last part
// and without waiting on a FIFO or a device; 0 with Reason when it is not a regular file, is
// larger than Limit bytes, or cannot be read to its end.
int HostReadRegularFile(const std::string &Path, int64_t Limit, std::vector<uint8_t> &Bytes,
                        std::string &Reason);

// A regular file's content to look at, opened as HostReadRegularFile opens it: mapped on a
// POSIX host (no copy, no fresh memory), read into memory on Windows. For hashing and comparing
// only, never for writing out: another program's write to the file may show through a mapping.
struct HostFileView {
  const uint8_t *Data = nullptr;
  size_t Size = 0;
  void *Mapping = nullptr;
  std::vector<uint8_t> Held;
  HostFileView() = default;
  ~HostFileView();
  HostFileView(const HostFileView &) = delete;
  HostFileView &operator=(const HostFileView &) = delete;
};
int HostViewRegularFile(const std::string &Path, int64_t Limit, HostFileView &View,
                        std::string &Reason);

// Bytes in a new file beside Target, whose name goes to Beside, staged by HostStageFileAt
// (ReplaceRegular): named as HostBesideName says, so that a later run recognises what a killed
// one left. The new file gets the owner (where the system allows it) and the mode of Target when
// Target exists, on Windows its attributes with the read-only mark left off; a link or anything
// but a regular file under Target is refused. Not yet synced (HostSyncFiles). 0 with Reason, and
// nothing left beside Target.
int HostWriteBeside(const std::string &Target, const std::vector<uint8_t> &Bytes,
                    std::string &Beside, std::string &Reason);

// The bytes free for an unprivileged writer in the file system of the directory Path; -1 when
// it cannot be told.
int64_t HostFreeBytes(const std::string &Path);
// The largest file this program may write (RLIMIT_FSIZE), in bytes; -1 when there is no limit.
int64_t HostFileSizeLimit();

// A lock on a file, held by one program at a time until the lock is destroyed or the program
// ends, however it ends.
struct HostLock {
  intptr_t Handle = -1;
  HostLock() = default;
  ~HostLock();
  HostLock(HostLock &&Other) noexcept : Handle(Other.Handle) { Other.Handle = -1; }
  HostLock &operator=(HostLock &&Other) noexcept;
  HostLock(const HostLock &) = delete;
  HostLock &operator=(const HostLock &) = delete;
};
enum class HostLockResult { Taken, Busy, Failed };
// Exclusive: one holder; Shared: any number of holders at once, while no one holds it
// Exclusive.
enum class HostLockKind { Exclusive, Shared };
// Takes the lock of the file Path, waiting up to WaitMilliseconds while another program holds it
// in a way that excludes Kind. An Exclusive lock's file is made when missing (never through a
// link); a Shared one's is only opened, read-only. Failed with Reason when the file cannot be
// opened or locked.
HostLockResult HostTakeLock(const std::string &Path, int WaitMilliseconds, HostLock &Lock,
                            std::string &Reason, HostLockKind Kind = HostLockKind::Exclusive);
// The same lock held on a game folder itself, for the runs in a folder that has no store to
// hold a lock file: nothing is made in it. On POSIX an flock of the folder's own descriptor; on
// Windows, which locks no folder, a byte-range lock far past the end of its GP2.EXE (Exe), where
// no read or write ever goes.
HostLockResult HostTakeFolderLock(const std::string &Folder, const std::string &Exe,
                                  int WaitMilliseconds, HostLock &Lock, std::string &Reason,
                                  HostLockKind Kind);
