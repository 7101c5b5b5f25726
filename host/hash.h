// hash.h - a strong hash of a file's content, from the platform's own cryptography
#pragma once

#include <cstdint>
#include <string>

// The SHA-256 of the file's whole content in lower-case hex, and its size in bytes; 0 with
// Reason when the file cannot be read to its end.
int HostHashFile(const std::string &Path, std::string &Hash, int64_t &Size, std::string &Reason);
