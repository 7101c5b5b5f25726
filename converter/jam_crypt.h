// jam_crypt.h - the XOR stream that every JAM file is stored under
#pragma once

#include <cstddef>
#include <cstdint>

// The key of the file's 32-bit word Index: 0xB082F165 for word 0, each next key five times the
// one before, modulo 2^32.
uint32_t JamKey(size_t Index);

// Encrypts or decrypts Count bytes in place; the operation is its own inverse. Bytes past the
// last whole word take the bytes of the next key, lowest first.
void CryptJam(uint8_t *Bytes, size_t Count);
