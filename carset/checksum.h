// checksum.h - the sum-and-cycle trailer of car sets and of the game's save file
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct CheckSumState {
  uint16_t Sum = 0;
  uint16_t Cycle = 0;
};

// Adds Count data bytes, in file order, to the running pair.
void CheckSumAdd(CheckSumState *State, const uint8_t *Data, size_t Count);

// The trailer of the pair: sum, then cycle.
void PutCheckSum(uint8_t *Trailer, const CheckSumState &State);

// 1 when the file's last four bytes hold the pair over all bytes before them. Opens the file
// read-only: the car set is never written, so a read-only copy must verify.
int IsCheckSum(const std::string &szFileName);
// Recomputes the pair over all but the last four bytes and writes it over them; 1 on success.
int WriteCheckSum(const std::string &szFileName);
