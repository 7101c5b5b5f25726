// file_io.h - reading a file whole
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file into Bytes; 0 with Reason (the system's words) on failure.
int ReadFileBytes(const std::string &Path, std::vector<uint8_t> &Bytes, std::string &Reason);
