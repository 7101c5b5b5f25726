// hash.cpp - SHA-256 of a file through the system's BCrypt on Windows
#include "host/hash.h"

#include <vector>
#include <windows.h>

#include <bcrypt.h>

#include "host/win32/handle.h"
#include "host/win32/wide.h"

namespace {
// Computes SHA-256 through BCrypt, over a file read in pieces or over bytes in memory, and gives
// it as hex text. Both entry points open a provider, create a hash on it, feed it the data and let
// Finish turn the digest into text. The two closers release the BCrypt handles on each way out,
// and a handle that was never opened stays null and is skipped.
struct AlgorithmCloser {
  BCRYPT_ALG_HANDLE Handle = nullptr;
  ~AlgorithmCloser() {
    if (Handle) BCryptCloseAlgorithmProvider(Handle, 0);
  }
};
struct HashCloser {
  BCRYPT_HASH_HANDLE Handle = nullptr;
  ~HashCloser() {
    if (Handle) BCryptDestroyHash(Handle);
  }
};

// The digest in lower-case hex; 0 when BCrypt cannot give it.
int Finish(const HashCloser &Digest, std::string &Hash) {
  unsigned char Bytes[32];
  if (BCryptFinishHash(Digest.Handle, Bytes, sizeof Bytes, 0) != 0) return 0;
  static constexpr char Hex[] = "0123456789abcdef";
  Hash.clear();
  // The high half of the byte comes first: 0xA7 gives "a" (0xA7 >> 4 is 10) and then "7", so 32
  // bytes make 64 characters.
  for (unsigned char Byte : Bytes) {
    Hash += Hex[Byte >> 4];
    Hash += Hex[Byte & 15];
  }
  return 1;
}
} // namespace

int HostHashFile(const std::string &Path, std::string &Hash, int64_t &Size, std::string &Reason) {
  // Sharing read, write and delete lets the open succeed while another program has the file open
  // for writing.
  const HandlePtr File(CreateFileW(HostSystemPath(Path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (File.get() == INVALID_HANDLE_VALUE) {
    Reason = LastErrorReason("cannot open", GetLastError());
    return 0;
  }
  // Declared before Digest so that it is destroyed after it: the hash goes first, then the
  // provider it was created on.
  AlgorithmCloser Algorithm;
  HashCloser Digest;
  if (BCryptOpenAlgorithmProvider(&Algorithm.Handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
      BCryptCreateHash(Algorithm.Handle, &Digest.Handle, nullptr, 0, nullptr, 0, 0) != 0) {
    Reason = "no SHA-256 in BCrypt";
    return 0;
  }
  std::vector<unsigned char> Buffer(1 << 16);
  Size = 0;
  for (;;) {
    DWORD Got = 0;
    if (!ReadFile(File.get(), Buffer.data(), static_cast<DWORD>(Buffer.size()), &Got, nullptr)) {
      Reason = LastErrorReason("cannot read", GetLastError());
      return 0;
    }
    // A successful read of no bytes is the end of the file; an empty file gets here at once, with
    // Size 0.
    if (Got == 0) break;
    BCryptHashData(Digest.Handle, Buffer.data(), Got, 0);
    Size += Got;
  }
  if (!Finish(Digest, Hash)) {
    Reason = "no SHA-256 in BCrypt";
    return 0;
  }
  return 1;
}

// Returns an empty string when a BCrypt step fails; the || chain stops at the first failure, so no
// later step runs on a missing handle.
std::string HostSha256(const std::vector<uint8_t> &Bytes) {
  AlgorithmCloser Algorithm;
  HashCloser Digest;
  std::string Hash;
  if (BCryptOpenAlgorithmProvider(&Algorithm.Handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
      BCryptCreateHash(Algorithm.Handle, &Digest.Handle, nullptr, 0, nullptr, 0, 0) != 0 ||
      BCryptHashData(Digest.Handle, const_cast<PUCHAR>(Bytes.data()),
                     static_cast<ULONG>(Bytes.size()), 0) != 0 ||
      !Finish(Digest, Hash))
    return "";
  return Hash;
}
