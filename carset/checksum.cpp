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

// The pair over the first DataLength bytes; 0 when they cannot all be read.
static int SumFile(std::FILE *File, int64_t DataLength, CheckSumState *State) {
  uint8_t Buffer[16384];
  while (DataLength > 0) {
    const size_t Want = DataLength < static_cast<int64_t>(sizeof Buffer)
                            ? static_cast<size_t>(DataLength)
                            : sizeof Buffer;
    if (std::fread(Buffer, 1, Want, File) != Want) return 0;
    CheckSumAdd(State, Buffer, Want);
    DataLength -= static_cast<int64_t>(Want);
  }
  return 1;
}

int IsCheckSum(const std::string &szFileName) {
  FilePtr File = HostOpen(szFileName, "rb");
  if (!File) return 0;
  const int64_t Length = HostFileLength(File.get());
  if (Length < 4) return 0;
  CheckSumState State;
  if (!SumFile(File.get(), Length - 4, &State)) return 0;
  uint8_t Trailer[4];
  if (std::fread(Trailer, 1, 4, File.get()) != 4) return 0;
  return GetU16(Trailer) == State.Sum && GetU16(Trailer + 2) == State.Cycle;
}

int WriteCheckSum(const std::string &szFileName) {
  HostMakeWritable(szFileName);
  FilePtr File = HostOpen(szFileName, "rb+");
  if (!File) return 0;
  const int64_t Length = HostFileLength(File.get());
  if (Length < 4) return 0;
  CheckSumState State;
  if (!SumFile(File.get(), Length - 4, &State)) return 0;
  uint8_t Trailer[4];
  PutU16(Trailer, State.Sum);
  PutU16(Trailer + 2, State.Cycle);
  if (!HostWriteAt(File.get(), Length - 4, Trailer, 4)) return 0;
  // A trailer lost in the stream's buffer is not a renewed trailer.
  return std::fflush(File.get()) == 0;
}
