// jam_crypt_test.cpp - the XOR stream of JAM files, against the published check values
#include <gtest/gtest.h>

#include "converter/jam_crypt.h"
#include "support/jam_fixture.h"

namespace {
TEST(JamCrypt, KeysAndHeaderMatchTheCheckValues) {
  // Each key is five times the one before, kept to 32 bits: B082F165 times 5 is 3728EB6F9, which
  // leaves 728EB6F9.
  EXPECT_EQ(JamKey(0), 0xB082F165u);
  EXPECT_EQ(JamKey(1), 0x728EB6F9u);
  EXPECT_EQ(JamKey(2), 0x3CC992DDu);
  EXPECT_EQ(JamKey(3), 0x2FEFDE51u);

  // One texture, canvas height 164.
  const std::vector<uint8_t> Plain = {0x01, 0x00, 0xA4, 0x00};
  // Read low byte first the header is 00A40001; XOR with key 0 gives B026F164, stored as 64 F1 26
  // B0.
  const std::vector<uint8_t> Stored = {0x64, 0xF1, 0x26, 0xB0};
  std::vector<uint8_t> Bytes = Plain;
  CryptJam(Bytes.data(), Bytes.size());
  EXPECT_EQ(Bytes, Stored);
  EXPECT_EQ(FixtureCrypt(Plain), Stored);
}

TEST(JamCrypt, LeftoverBytesTakeTheNextKeyLowestByteFirst) {
  // Zeros turn into the key bytes themselves. Eleven bytes take two whole keys and three bytes of
  // the third, so its highest byte, 3C, is not used.
  std::vector<uint8_t> Bytes(11, 0);
  CryptJam(Bytes.data(), Bytes.size());
  const std::vector<uint8_t> Keys = {0x65, 0xF1, 0x82, 0xB0, 0xF9, 0xB6,
                                     0x8E, 0x72, 0xDD, 0x92, 0xC9};
  EXPECT_EQ(Bytes, Keys);
  EXPECT_EQ(FixtureCrypt(std::vector<uint8_t>(11, 0)), Keys);
}

TEST(JamCrypt, RoundTripsAndAgreesWithTheFixtureAtEveryLength) {
  FixtureRandom Random(5);
  // Lengths 0 to 41 cover the empty buffer and every remainder of 0 to 3 bytes after whole keys.
  for (size_t Length = 0; Length <= 41; ++Length) {
    SCOPED_TRACE(Length);
    std::vector<uint8_t> Plain(Length);
    for (uint8_t &Byte : Plain)
      Byte = static_cast<uint8_t>(Random.Next());
    std::vector<uint8_t> Bytes = Plain;
    CryptJam(Bytes.data(), Bytes.size());
    EXPECT_EQ(Bytes, FixtureCrypt(Plain));
    // XOR undoes itself, so the same call decrypts. A wrong key would pass this step too, which is
    // why the fixture's own stream is compared first.
    CryptJam(Bytes.data(), Bytes.size());
    EXPECT_EQ(Bytes, Plain);
  }
}
} // namespace
