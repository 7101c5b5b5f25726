// hash.cpp - SHA-256 of a file through libcrypto on a POSIX host
#include "host/hash.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

#include "host/file.h"

namespace {
struct DigestFree {
  void operator()(EVP_MD_CTX *Context) const { EVP_MD_CTX_free(Context); }
};
struct FdCloser {
  int Fd;
  ~FdCloser() {
    if (Fd >= 0) close(Fd);
  }
};
} // namespace

int HostHashFile(const std::string &Path, std::string &Hash, int64_t &Size, std::string &Reason) {
  const FdCloser File{open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (File.Fd < 0) {
    Reason = HostErrnoReason("cannot open", errno);
    return 0;
  }
  std::unique_ptr<EVP_MD_CTX, DigestFree> Context(EVP_MD_CTX_new());
  if (!Context || EVP_DigestInit_ex(Context.get(), EVP_sha256(), nullptr) != 1) {
    Reason = "no SHA-256 in libcrypto";
    return 0;
  }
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
    EVP_DigestUpdate(Context.get(), Buffer.data(), static_cast<size_t>(Got));
    Size += Got;
  }
  unsigned char Digest[EVP_MAX_MD_SIZE];
  unsigned int Length = 0;
  EVP_DigestFinal_ex(Context.get(), Digest, &Length);
  static constexpr char Hex[] = "0123456789abcdef";
  Hash.clear();
  for (unsigned int i = 0; i < Length; ++i) {
    Hash += Hex[Digest[i] >> 4];
    Hash += Hex[Digest[i] & 15];
  }
  return 1;
}
