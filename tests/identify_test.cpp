// identify_test.cpp - telling the car set forms apart
#include <gtest/gtest.h>

#include "carset/identify.h"
#include "support/carset_fixture.h"
#include "support/run.h"

namespace {
const std::string NotSupported =
    " - Not a supported Quillon Car Set!\nVELMORA v1.60 supports car sets created with Quillon "
    "v1.2x, v1.5x or v1.60.\n";

std::vector<uint8_t> WithTrailer(std::vector<uint8_t> Bytes) {
  Bytes.insert(Bytes.end(), 4, 0);
  RenewTrailer(Bytes);
  return Bytes;
}

TEST(Identify, Heads) {
  struct Case {
    const char *Name;
    std::vector<uint8_t> Bytes;
    uint16_t Expected;
    std::string Message; // after the path
  } Cases[] = {
      {"magic upper, word 160", WithTrailer({'Q', 'U', 'I', 'L', 'L', 'O', 'N', 0xA0, 0}), 160, ""},
      {"magic lower", WithTrailer({'q', 'u', 'i', 'l', 'l', 'o', 'n', 0xA0, 0}), 160, ""},
      {"magic mixed", WithTrailer({'Q', 'u', 'I', 'l', 'L', 'o', 'N', 0xA0, 0}), 160, ""},
      {"magic, word 120", WithTrailer({'Q', 'U', 'I', 'L', 'L', 'O', 'N', 0x78, 0}), 0,
       NotSupported},
      {"magic, word 150", WithTrailer({'Q', 'U', 'I', 'L', 'L', 'O', 'N', 150, 0}), 0,
       NotSupported},
      {"magic, word 160 + 256", WithTrailer({'Q', 'U', 'I', 'L', 'L', 'O', 'N', 0xA0, 1}), 0,
       NotSupported},
      {"120 and zero", WithTrailer({'1', '2', '0', 0, 'x', 'y', 'z'}), 120, ""},
      {"1200", WithTrailer({'1', '2', '0', '0', 0, 0, 0}), 0, NotSupported},
      {"neither", WithTrailer({'G', 'P', '2', 0, 0, 0, 0}), 0, NotSupported},
      {"160 with a wrong trailer",
       {'Q', 'U', 'I', 'L', 'L', 'O', 'N', 0xA0, 0, 1, 2, 3, 4},
       0,
       " - File is Damaged!\n"},
      {"120 with a wrong trailer", {'1', '2', '0', 0, 9, 9, 9, 9}, 0, " - File is Damaged!\n"},
      {"120 and its trailer only", WithTrailer({'1', '2', '0', 0}), 120, ""},
      {"three bytes 120", {'1', '2', '0'}, 0, " - File is Damaged!\n"},
      {"empty", {}, 0, NotSupported},
  };
  ScratchDir Dir;
  const std::string Path = Dir / "CARSET.GP2";
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    WriteWholeFile(Path, c.Bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CheckAndGetCarSetVersion(Path), c.Expected);
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Err, c.Message.empty() ? "" : Path + c.Message);
  }
}

TEST(Identify, BuiltCarSetsOfBothForms) {
  ScratchDir Dir;
  for (uint16_t Form : {120, 160}) {
    SCOPED_TRACE(Form);
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeCarSetRecipe(5, Form)));
    EXPECT_EQ(CheckAndGetCarSetVersion(Dir / "SET.GP2"), Form);
  }
}

TEST(Identify, MissingFileAndDirectoryAreNotFound) {
  ScratchDir Dir;
  for (const std::string &Path : {Dir / "missing.gp2", Dir.Path}) {
    SCOPED_TRACE(Path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CheckAndGetCarSetVersion(Path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Path + " - File Not Found!\n");
  }
}
} // namespace
