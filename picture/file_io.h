// file_io.h - reading an input file: a regular file, its length known before it is read, and a
// picture file no longer than its own header allows
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/file.h"

struct InputFile {
  FilePtr File;
  uint64_t Length = 0;
};

// Opens Path for reading: a regular file only (a directory, a FIFO or a device is refused at
// once), with its length. 0 with Reason (the system's words) on failure.
int OpenInput(const std::string &Path, InputFile &In, std::string &Reason);
// The first Count bytes of the file into Bytes, in one read; 0 with Reason on failure.
int ReadInput(InputFile &In, uint64_t Count, std::vector<uint8_t> &Bytes, std::string &Reason);

// The picture file at Path for a picture of 256 x Rows, read whole only when it is no longer
// than LargestPictureFile gives from its first bytes; 0 with Reason otherwise.
int ReadPictureFile(const std::string &Path, int Rows, std::vector<uint8_t> &Bytes,
                    std::string &Reason);
