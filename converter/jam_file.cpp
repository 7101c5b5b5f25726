// jam_file.cpp - a JAM file decrypted, its header and texture records read and checked
#include "converter/jam_file.h"

#include "converter/jam_crypt.h"
#include "host/bytes.h"

// Checks a JAM's structure and moves its bytes between stored and plain form. ReadJamHead does the
// checking for both entry points: CheckJamLength gives it a decrypted copy of the first bytes and
// the file's length, ParseJamInPlace the whole file. The parsed bytes stay in one buffer that is
// swapped between Stored and Plain, and textures refer to it by offset, so they remain valid
// across the swap. Damaged returns 0 so that a check can report and leave in one statement.
static int Damaged(std::string &Reason, const std::string &Detail) {
  Reason = "damaged or not a JAM file (" + Detail + ")";
  return 0;
}

namespace {
// The header and records in the first Available bytes of the plain file of Length bytes, which
// hold all of it or at least JamLargestHead bytes. 0 with Reason when they do not fit the length.
int ReadJamHead(const uint8_t *Plain, uint64_t Available, uint64_t Length, Jam &Out,
                std::string &Reason) {
  if (Length < JamHeaderSize) return Damaged(Reason, "only " + std::to_string(Length) + " bytes");
  const int Count = GetU16(Plain);
  const int Height = GetU16(Plain + 2);
  if (Count < 1 || Count > 256)
    return Damaged(Reason, "its header gives " + std::to_string(Count) +
                               " textures, 1 to 256 are possible");
  const uint64_t RecordsEnd = JamHeaderSize + JamRecordSize * static_cast<uint64_t>(Count);
  if (Length < RecordsEnd)
    return Damaged(Reason, std::to_string(Length) + " bytes, too short for its " +
                               std::to_string(Count) + " texture records");
  // Available can be smaller than Length, so this keeps the record loop inside the bytes at hand.
  if (Available < RecordsEnd) return Damaged(Reason, "its records were not read");

  std::vector<JamTexture> Textures(static_cast<size_t>(Count));
  uint64_t TableBytes = 0;
  for (int i = 0; i < Count; ++i) {
    const uint8_t *Record = Plain + JamHeaderSize + JamRecordSize * static_cast<size_t>(i);
    JamTexture &T = Textures[static_cast<size_t>(i)];
    T.X = Record[0];
    T.Y = Record[1];
    T.Width = GetU16(Record + 4);
    T.Height = GetU16(Record + 6);
    T.Q = GetU16(Record + 16);
    // Tables follow the records in record order, four bytes per entry of Q. With two textures of Q
    // 16 and 0 the records end at 4 + 64 = 68, so the offsets are 68 and 132.
    T.TableOffset = static_cast<size_t>(RecordsEnd + TableBytes);
    TableBytes += 4 * static_cast<uint64_t>(T.Q);
    // Touching the edge is allowed: X 200 with Width 56 ends at 256 and fits, Width 57 does not.
    if (T.X + T.Width > JamCanvasWidth || T.Y + T.Height > Height)
      return Damaged(Reason, "texture " + std::to_string(i + 1) + " (" + std::to_string(T.Width) +
                                 " x " + std::to_string(T.Height) + " at " + std::to_string(T.X) +
                                 ", " + std::to_string(T.Y) + ") lies outside the " +
                                 std::to_string(JamCanvasWidth) + " x " + std::to_string(Height) +
                                 " canvas");
  }
  // Continuing that example with Height 100: 132 + 25600 = 25732 bytes, and one byte more or less
  // is refused.
  const uint64_t Expected = RecordsEnd + TableBytes +
                            static_cast<uint64_t>(JamCanvasWidth) * static_cast<uint64_t>(Height);
  if (Length != Expected)
    return Damaged(Reason, std::to_string(Length) + " bytes where its header and records give " +
                               std::to_string(Expected));
  // Out is set after the last check. Plain is left for the caller to fill.
  Out.Height = Height;
  Out.Textures = std::move(Textures);
  Out.CanvasOffset = static_cast<size_t>(RecordsEnd + TableBytes);
  return 1;
}
} // namespace

int CheckJamLength(const std::vector<uint8_t> &StoredHead, uint64_t Length, int &Height,
                   std::string &Reason) {
  std::vector<uint8_t> Plain = StoredHead;
  CryptJam(Plain.data(), Plain.size());
  Jam Head;
  if (!ReadJamHead(Plain.data(), Plain.size(), Length, Head, Reason)) return 0;
  Height = Head.Height;
  return 1;
}

int ParseJamInPlace(std::vector<uint8_t> &Stored, Jam &Out, std::string &Reason) {
  // The stream is its own inverse: a file that does not parse is encrypted back as it was.
  CryptJam(Stored.data(), Stored.size());
  Jam Parsed;
  if (!ReadJamHead(Stored.data(), Stored.size(), Stored.size(), Parsed, Reason)) {
    CryptJam(Stored.data(), Stored.size());
    return 0;
  }
  // Stored receives Parsed's empty vector, so no bytes are copied.
  Parsed.Plain.swap(Stored);
  Out = std::move(Parsed);
  return 1;
}

void EncodeJamInPlace(Jam &File, std::vector<uint8_t> &Stored) {
  CryptJam(File.Plain.data(), File.Plain.size());
  Stored.swap(File.Plain);
  // After the swap Plain holds whatever Stored had before, which is dropped here.
  File.Plain.clear();
}
