// hash.h - hashes of a file's content: XXH3-128 for the store, and the platform's SHA-256, which
// the manifests of velmora 1.1 hold
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The SHA-256 of the file's whole content in lower-case hex, and its size in bytes; 0 with
// Reason when the file cannot be read to its end.
int HostHashFile(const std::string &Path, std::string &Hash, int64_t &Size, std::string &Reason);
// The SHA-256 of Bytes in lower-case hex (64 digits).
std::string HostSha256(const std::vector<uint8_t> &Bytes);
// The XXH3-128 of the bytes in lower-case hex (32 digits): fast, and enough against accidents
// and other programs, which is what the store guards against.
std::string HostHash128(const uint8_t *Data, size_t Size);
// The XXH3-128 of the pieces one after the other, as if they were one run of bytes.
struct HashPiece {
  const uint8_t *Data;
  size_t Size;
};
std::string HostHash128(const std::vector<HashPiece> &Pieces);
