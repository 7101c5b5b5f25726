// file_io.cpp - reading an input file: a regular file, its length known before it is read
#include "picture/file_io.h"

#include <algorithm>
#include <cerrno>

#include "picture/import.h"

// Opens an input file, learns its length and reads it from the start, with the cause of a failure
// in Reason. OpenInput must succeed before ReadInput, which uses the handle and leaves the length
// check to its caller. ReadPictureFile reads twice: first the head, to work out the largest size
// allowed, then the whole file if it fits.
int OpenInput(const std::string &Path, InputFile &In, std::string &Reason) {
  In.File = HostOpen(Path, "rb");
  if (!In.File) {
    // Saved at once, as later calls may overwrite errno.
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

// Reads into a local vector and swaps it in only when complete, so a failed or short read leaves
// Bytes as it was.
int ReadInput(InputFile &In, uint64_t Count, std::vector<uint8_t> &Bytes, std::string &Reason) {
  std::vector<uint8_t> Content(static_cast<size_t>(Count));
  if (HostReadAt(In.File.get(), 0, Content.data(), Content.size()) != Content.size()) {
    Reason = "cannot read: the file ended early or could not be read";
    return 0;
  }
  Bytes.swap(Content);
  return 1;
}

int ReadPictureFile(const std::string &Path, int Rows, std::vector<uint8_t> &Bytes,
                    std::string &Reason) {
  InputFile In;
  std::vector<uint8_t> Head;
  if (!OpenInput(Path, In, Reason) ||
      !ReadInput(In, std::min<uint64_t>(In.Length, PictureHeadSize), Head, Reason))
    return 0;
  const uint64_t Largest = LargestPictureFile(Head.data(), Head.size(), Rows);
  if (Largest == 0) {
    Reason = "not a BMP or PNG picture";
    return 0;
  }
  if (In.Length > Largest) {
    Reason = "too large: " + std::to_string(In.Length) + " bytes, more than a picture of 256 x " +
             std::to_string(Rows) + " can take (" + std::to_string(Largest) + ")";
    return 0;
  }
  return ReadInput(In, In.Length, Bytes, Reason);
}
