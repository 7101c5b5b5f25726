// checksum_test.cpp - the sum-and-cycle trailer
#include <gtest/gtest.h>

#include "carset/checksum.h"
#include "support/run.h"

namespace {
// Checks the four-byte trailer that ends a file: a 16-bit sum, then a 16-bit cycle, each low byte
// first. The tests verify a worked example, damage it, try files with no room for a trailer, and
// write a trailer over a read-only file. Here 0x61 + 0x62 + 0x63 = 0x0126 is stored as 26 01, and
// the cycle 0x1BB3 as B3 1B.
const std::vector<uint8_t> Abc = {0x61, 0x62, 0x63, 0x26, 0x01, 0xB3, 0x1B};

TEST(CheckSum, WorkedExampleVerifiesAndEveryChangedByteFails) {
  ScratchDir Dir;
  const std::string Path = Dir / "abc";
  WriteWholeFile(Path, Abc);
  EXPECT_EQ(IsCheckSum(Path), 1);
  for (size_t i = 0; i < Abc.size(); ++i) {
    SCOPED_TRACE("byte " + std::to_string(i));
    std::vector<uint8_t> Changed = Abc;
    // One flipped bit must fail in the trailer's own bytes as well as in the data.
    Changed[i] ^= 0x01;
    WriteWholeFile(Path, Changed);
    EXPECT_EQ(IsCheckSum(Path), 0);
  }
}

TEST(CheckSum, ExchangedBytesKeepTheSumButChangeTheCycle) {
  CheckSumState State;
  const uint8_t Acb[3] = {0x61, 0x63, 0x62};
  CheckSumAdd(&State, Acb, 3);
  EXPECT_EQ(State.Sum, 0x0126);
  // (0x61 * 8 + 0x63) * 8 + 0x62 = 0x1BBA, while the order 61 62 63 gives 0x1BB3.
  EXPECT_EQ(State.Cycle, 0x1BBA);

  ScratchDir Dir;
  std::vector<uint8_t> Swapped = Abc;
  std::swap(Swapped[1], Swapped[2]);
  WriteWholeFile(Dir / "acb", Swapped);
  EXPECT_EQ(IsCheckSum(Dir / "acb"), 0);
}

TEST(CheckSum, ShortFiles) {
  ScratchDir Dir;
  struct Case {
    const char *Name;
    std::vector<uint8_t> Bytes;
    int Verifies;
  } Cases[] = {
      {"four zero bytes", {0, 0, 0, 0}, 1},
      {"four other bytes", {0, 0, 0, 1}, 0},
      {"three bytes", {0, 0, 0}, 0},
      {"empty", {}, 0},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const std::string Path = Dir / "short";
    WriteWholeFile(Path, c.Bytes);
    EXPECT_EQ(IsCheckSum(Path), c.Verifies);
    // Too short to hold a trailer, so writing must report 0 and leave the bytes as they were.
    if (c.Bytes.size() < 4) {
      EXPECT_EQ(WriteCheckSum(Path), 0);
      EXPECT_EQ(ReadWholeFile(Path), c.Bytes);
    }
  }
  EXPECT_EQ(IsCheckSum(Dir / "missing"), 0);
  EXPECT_EQ(WriteCheckSum(Dir / "missing"), 0);
}

TEST(CheckSum, WriteThenVerifyKeepsTheLengthAndMakesTheFileWritable) {
  ScratchDir Dir;
  const std::string Path = Dir / "state";
  std::vector<uint8_t> Bytes(5000);
  for (size_t i = 0; i < Bytes.size(); ++i)
    Bytes[i] = static_cast<uint8_t>(i * 31 + 7);
  WriteWholeFile(Path, Bytes);
  SetMode(Path, 0444);
  EXPECT_EQ(WriteCheckSum(Path), 1);
  EXPECT_EQ(IsCheckSum(Path), 1);
  const std::vector<uint8_t> After = ReadWholeFile(Path);
  ASSERT_EQ(After.size(), Bytes.size());
  // The trailer replaces the last four bytes instead of being appended, so only those may differ.
  EXPECT_TRUE(std::equal(Bytes.begin(), Bytes.end() - 4, After.begin()));
  EXPECT_EQ(ModeOf(Path), HostMode(0644));
}
} // namespace
