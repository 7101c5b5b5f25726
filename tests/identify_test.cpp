// identify_test.cpp - telling the car set forms apart
#include <gtest/gtest.h>

#include "carset/identify.h"
#include "support/carset_fixture.h"
#include "support/run.h"

namespace {
// The install's identification of the file at Path, its message on standard error.
uint16_t Identify(const std::string &Path) {
  // The read result goes into the check together with the set, so a failed read also ends as form
  // 0 with a message.
  CarSet Set;
  const CarSetReadResult Read = ReadCarSet(Path, &Set);
  std::string Message;
  const uint16_t Form = CheckAndGetCarSetVersion(Set, Read, &Message);
  std::fputs(Message.c_str(), stderr);
  return Form;
}

// Follows the path directly, and serves an unknown head, an unsupported version word and an empty
// file alike.
const std::string NotSupported =
    " - Not a supported Quillon Car Set!\nVELMORA v1.60 supports car sets created with Quillon "
    "v1.2x, v1.5x or v1.60.\n";

std::vector<uint8_t> WithTrailer(std::vector<uint8_t> Bytes) {
  // Makes room for the four trailer bytes first; without it RenewTrailer would write over the last
  // four bytes of the content.
  Bytes.insert(Bytes.end(), 4, 0);
  RenewTrailer(Bytes);
  return Bytes;
}

// A head of the newer form: the magic word, then the version word, low byte first; its trailer.
std::vector<uint8_t> Quillon(const char *Magic, uint8_t Low, uint8_t High) {
  // Takes exactly seven letters and leaves out the string's closing zero, so Magic must be at
  // least seven long.
  std::vector<uint8_t> Bytes(Magic, Magic + 7);
  Bytes.push_back(Low);
  Bytes.push_back(High);
  return WithTrailer(Bytes);
}

std::vector<uint8_t> OneBitOff(std::vector<uint8_t> Bytes) {
  // The last byte belongs to the trailer, so the head stays right and only the checksum fails.
  // Bytes must not be empty.
  Bytes.back() ^= 1;
  return Bytes;
}

TEST(Identify, Heads) {
  const std::string Damaged = " - File is Damaged!\n";
  // The magic word matches in either case, but the version word counts with both bytes: A0 01 is
  // 416 and is refused although its low byte fits. The older form needs a zero after 120, so 1200
  // fails. Three bytes cannot hold a trailer and count as damaged, while an empty file counts as
  // unsupported.
  struct Case {
    const char *Name;
    std::vector<uint8_t> Bytes;
    uint16_t Expected;
    std::string Message; // after the path
  } Cases[] = {
      {"magic upper, word 160", Quillon("QUILLON", 0xA0, 0), 160, ""},
      {"magic lower", Quillon("quillon", 0xA0, 0), 160, ""},
      {"magic mixed", Quillon("QuIlLoN", 0xA0, 0), 160, ""},
      {"magic, word 120", Quillon("QUILLON", 0x78, 0), 0, NotSupported},
      {"magic, word 150", Quillon("QUILLON", 150, 0), 0, NotSupported},
      {"magic, word 160 + 256", Quillon("QUILLON", 0xA0, 1), 0, NotSupported},
      {"120 and zero", WithTrailer({'1', '2', '0', 0, 'x', 'y', 'z'}), 120, ""},
      {"1200", WithTrailer({'1', '2', '0', '0', 0, 0, 0}), 0, NotSupported},
      {"neither", WithTrailer({'G', 'P', '2', 0, 0, 0, 0}), 0, NotSupported},
      {"160 with a wrong trailer", OneBitOff(Quillon("QUILLON", 0xA0, 0)), 0, Damaged},
      {"120 with a wrong trailer", {'1', '2', '0', 0, 9, 9, 9, 9}, 0, Damaged},
      {"120 and its trailer only", WithTrailer({'1', '2', '0', 0}), 120, ""},
      {"three bytes 120", {'1', '2', '0'}, 0, Damaged},
      {"empty", {}, 0, NotSupported},
  };
  ScratchDir Dir;
  const std::string Path = Dir / "CARSET.GP2";
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    WriteWholeFile(Path, c.Bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Identify(Path), c.Expected);
    const std::string Err = testing::internal::GetCapturedStderr();
    // A recognised file must print nothing; otherwise the path opens the message.
    EXPECT_EQ(Err, c.Message.empty() ? "" : Path + c.Message);
  }
}

TEST(Identify, BuiltCarSetsOfBothForms) {
  ScratchDir Dir;
  for (uint16_t Form : {120, 160}) {
    SCOPED_TRACE(Form);
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeCarSetRecipe(5, Form)));
    EXPECT_EQ(Identify(Dir / "SET.GP2"), Form);
  }
}

TEST(Identify, MissingFileAndDirectoryAreNotFound) {
  ScratchDir Dir;
  // A directory exists but cannot be read as a car set, and gets the same message as a missing
  // file.
  for (const std::string &Path : {Dir / "missing.gp2", Dir.Path}) {
    SCOPED_TRACE(Path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Identify(Path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Path + " - File Not Found!\n");
  }
}
} // namespace
