// file_io.cpp - reading a file whole
#include "converter/file_io.h"

#include <cerrno>

#include "host/file.h"

int ReadFileBytes(const std::string &Path, std::vector<uint8_t> &Bytes, std::string &Reason) {
  FilePtr File = HostOpen(Path, "rb");
  if (!File) {
    Reason = HostErrnoReason("cannot read", errno);
    return 0;
  }
  // Read in one call: a stream buffer would only add reads of its own and a copy.
  std::setvbuf(File.get(), nullptr, _IONBF, 0);
  const int64_t Length = HostFileLength(File.get());
  if (Length < 0) {
    Reason = HostErrnoReason("cannot read", errno);
    return 0;
  }
  std::vector<uint8_t> Content(static_cast<size_t>(Length));
  if (HostReadAt(File.get(), 0, Content.data(), Content.size()) != Content.size()) {
    Reason = "cannot read: the file ended early or could not be read";
    return 0;
  }
  Bytes.swap(Content);
  return 1;
}
