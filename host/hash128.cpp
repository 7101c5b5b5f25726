// hash128.cpp - XXH3-128 of bytes in memory, the store's hash of a file's content
#include "host/hash.h"

#include <xxhash.h>

std::string HostHash128(const uint8_t *Data, size_t Size) {
  const XXH128_hash_t Hash = XXH3_128bits(Data, Size);
  static constexpr char Hex[] = "0123456789abcdef";
  std::string Text;
  for (const uint64_t Half : {Hash.high64, Hash.low64})
    for (int Shift = 60; Shift >= 0; Shift -= 4)
      Text += Hex[(Half >> Shift) & 15];
  return Text;
}
