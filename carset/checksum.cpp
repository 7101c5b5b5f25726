// checksum.cpp - the sum-and-cycle trailer
#include "carset/checksum.h"

#include "host/bytes.h"
#include "host/file.h"

void CheckSumAdd(CheckSumState *State, const uint8_t *Data, size_t Count) {
  uint16_t Sum = State->Sum;
  uint16_t Cycle = State->Cycle;
  for (size_t i = 0; i < Count; ++i) {
    Sum = static_cast<uint16_t>(Sum + Data[i]);
    Cycle = static_cast<uint16_t>((Cycle << 3) | (Cycle >> 13));
    Cycle = static_cast<uint16_t>(Cycle + Data[i]);
  }
  State->Sum = Sum;
  State->Cycle = Cycle;
}

void PutCheckSum(uint8_t *Trailer, const CheckSumState &State) {
  PutU16(Trailer, State.Sum);
  PutU16(Trailer + 2, State.Cycle);
}

// Opens the file and computes the pair over all but its last four bytes; empty when the file
// cannot be opened, holds no trailer or cannot be read to its trailer. Leaves the stream at
// the trailer, whose offset goes to TrailerAt.
static FilePtr OpenAndSum(FilePtr File, CheckSumState *State, int64_t *TrailerAt) {
  if (!File) return {};
  const int64_t Length = HostFileLength(File.get());
  if (Length < 4) return {};
  *TrailerAt = Length - 4;
  uint8_t Buffer[16384];
  for (int64_t Left = *TrailerAt; Left > 0;) {
    const size_t Want =
        Left < static_cast<int64_t>(sizeof Buffer) ? static_cast<size_t>(Left) : sizeof Buffer;
    if (std::fread(Buffer, 1, Want, File.get()) != Want) return {};
    CheckSumAdd(State, Buffer, Want);
    Left -= static_cast<int64_t>(Want);
  }
  return File;
}

int IsCheckSum(const std::string &szFileName) {
  CheckSumState State;
  int64_t TrailerAt = 0;
  FilePtr File = OpenAndSum(HostOpen(szFileName, "rb"), &State, &TrailerAt);
  uint8_t Trailer[4];
  if (!File || std::fread(Trailer, 1, 4, File.get()) != 4) return 0;
  return GetU16(Trailer) == State.Sum && GetU16(Trailer + 2) == State.Cycle;
}

int WriteCheckSum(const std::string &szFileName) {
  HostMakeWritable(szFileName);
  CheckSumState State;
  int64_t TrailerAt = 0;
  FilePtr File = OpenAndSum(HostOpenForUpdate(szFileName), &State, &TrailerAt);
  if (!File) return 0;
  uint8_t Trailer[4];
  PutCheckSum(Trailer, State);
  const int Written = HostWriteAt(File.get(), TrailerAt, Trailer, 4);
  return HostClose(File) && Written;
}
