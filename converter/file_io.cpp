// file_io.cpp - reading an input file: a regular file, its length known before it is read
#include "converter/file_io.h"

#include <cerrno>

int OpenInput(const std::string &Path, InputFile &In, std::string &Reason) {
  In.File = HostOpen(Path, "rb");
  if (!In.File) {
    const int Error = errno;
    Reason = Error == EISDIR || Error == ENXIO ? "cannot read: not a regular file"
                                               : HostErrnoReason("cannot read", Error);
    return 0;
  }
  // Read in one call: a stream buffer would only add reads of its own and a copy.
  std::setvbuf(In.File.get(), nullptr, _IONBF, 0);
  const int64_t Length = HostFileLength(In.File.get());
  if (Length < 0) {
    Reason = HostErrnoReason("cannot read", errno);
    return 0;
  }
  In.Length = static_cast<uint64_t>(Length);
  return 1;
}

int ReadInput(InputFile &In, uint64_t Count, std::vector<uint8_t> &Bytes, std::string &Reason) {
  std::vector<uint8_t> Content(static_cast<size_t>(Count));
  if (HostReadAt(In.File.get(), 0, Content.data(), Content.size()) != Content.size()) {
    Reason = "cannot read: the file ended early or could not be read";
    return 0;
  }
  Bytes.swap(Content);
  return 1;
}
