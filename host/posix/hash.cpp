// hash.cpp - SHA-256 of a file through libcrypto on a POSIX host
#include "host/hash.h"

#include <cerrno>
#include <fcntl.h>
// The plain SHA-256 calls, without the EVP layer's provider loading: velmora and the benchmark
// floors link libcrypto's archive, and this keeps its dynamic loading out of them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>
#include <unistd.h>
#include <vector>

#include "host/file.h"

namespace {
struct FdCloser {
  int Fd;
  ~FdCloser() {
    if (Fd >= 0) close(Fd);
  }
};

std::string HexOf(const unsigned char (&Digest)[SHA256_DIGEST_LENGTH]) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string Text;
  for (const unsigned char Byte : Digest) {
    Text += Hex[Byte >> 4];
    Text += Hex[Byte & 15];
  }
  return Text;
}
} // namespace

int HostHashFile(const std::string &Path, std::string &Hash, int64_t &Size, std::string &Reason) {
  const FdCloser File{open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (File.Fd < 0) {
    Reason = HostErrnoReason("cannot open", errno);
    return 0;
  }
  SHA256_CTX Context;
  SHA256_Init(&Context);
  std::vector<unsigned char> Buffer(1 << 16);
  Size = 0;
  for (;;) {
    const ssize_t Got = read(File.Fd, Buffer.data(), Buffer.size());
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) {
      Reason = HostErrnoReason("cannot read", errno);
      return 0;
    }
    if (Got == 0) break;
    SHA256_Update(&Context, Buffer.data(), static_cast<size_t>(Got));
    Size += Got;
  }
  unsigned char Digest[SHA256_DIGEST_LENGTH];
  SHA256_Final(Digest, &Context);
  Hash = HexOf(Digest);
  return 1;
}

std::string HostSha256(const std::vector<uint8_t> &Bytes) {
  // SHA256() itself goes through the EVP layer in OpenSSL 3.
  SHA256_CTX Context;
  SHA256_Init(&Context);
  SHA256_Update(&Context, Bytes.data(), Bytes.size());
  unsigned char Digest[SHA256_DIGEST_LENGTH];
  SHA256_Final(Digest, &Context);
  return HexOf(Digest);
}
