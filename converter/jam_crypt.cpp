// jam_crypt.cpp - the XOR stream that every JAM file is stored under
#include "converter/jam_crypt.h"

#include "host/bytes.h"

// XORs bytes with a key stream that depends only on the position, so the start of a file can be
// decrypted without the rest, but Bytes must begin at the file's first byte.
static constexpr uint32_t FirstKey = 0xB082F165;

uint32_t JamKey(size_t Index) {
  uint32_t Key = FirstKey;
  for (size_t i = 0; i < Index; ++i)
    Key *= 5;
  return Key;
}

void CryptJam(uint8_t *Bytes, size_t Count) {
  uint32_t Key = FirstKey;
  size_t Offset = 0;
  for (; Offset + 4 <= Count; Offset += 4) {
    PutU32(Bytes + Offset, GetU32(Bytes + Offset) ^ Key);
    Key *= 5;
  }
  // With 6 bytes, the last two take bits 0 to 7 and 8 to 15 of word 1's key.
  for (int Shift = 0; Offset < Count; ++Offset, Shift += 8)
    Bytes[Offset] = static_cast<uint8_t>(Bytes[Offset] ^ (Key >> Shift));
}
