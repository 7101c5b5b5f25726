// error.h - a refusal as a kind with its reason, so that callers decide by the kind and show
// the reason, never search its text
#pragma once

#include <string>
#include <utility>

enum class HostErrorKind {
  None,       // no refusal
  NotFound,   // nothing under the name
  Outside,    // the path leads out of the folder it must stay in
  Link,       // a symbolic link (on Windows any reparse point) where none may be
  NotRegular, // a folder, a device, a FIFO where a regular file is needed
  Exists,     // an output that is there and may not be replaced without asking
  Damaged,    // a file that is there but does not hold what it must (a record, a car set)
  Busy,       // another program or job holds what is needed
  Refused,    // the request itself is not taken (a wrong argument, a file of the wrong kind)
  Io,         // the system refused a read or a write
};

struct HostError {
  HostErrorKind Kind = HostErrorKind::None;
  std::string Why; // whole words for a person, naming the file
  explicit operator bool() const { return Kind != HostErrorKind::None; }
};

inline HostError HostFail(HostErrorKind Kind, std::string Why) {
  return {Kind, std::move(Why)};
}
