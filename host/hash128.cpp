// hash128.cpp - XXH3-128 of bytes in memory, the store's hash of a file's content
#include "host/hash.h"

// The streaming state on the stack: its layout is part of the library the build links.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

static std::string HexOf(const XXH128_hash_t &Hash) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string Text;
  for (const uint64_t Half : {Hash.high64, Hash.low64})
    for (int Shift = 60; Shift >= 0; Shift -= 4)
      Text += Hex[(Half >> Shift) & 15];
  return Text;
}

std::string HostHash128(const uint8_t *Data, size_t Size) {
  return HexOf(XXH3_128bits(Data, Size));
}

std::string HostHash128(const std::vector<HashPiece> &Pieces) {
  XXH3_state_t State;
  XXH3_128bits_reset(&State);
  for (const HashPiece &Piece : Pieces)
    XXH3_128bits_update(&State, Piece.Data, Piece.Size);
  return HexOf(XXH3_128bits_digest(&State));
}
