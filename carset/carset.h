// carset.h - a car set read once: its bytes, its form, its trailer and its directory
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "carset/layout.h"

// No editor writes a car set near this size (real ones are under 1 MB); a larger file is
// refused before anything is allocated for it.
inline constexpr int64_t CarSetMaxBytes = int64_t{64} << 20;

// The head of a version 160 car set: the magic word, then its form as a 16-bit word.
inline constexpr char CarSetMagic[] = "QUILLON";
inline constexpr int CarSetMagicLength = 7;
inline constexpr int32_t CarSetFormAt = CarSetMagicLength;
// A version 120 car set starts with its form as text, NUL-ended.
inline constexpr char CarSetForm120Text[] = "120";
inline constexpr uint16_t CarSetForm120 = 120;
inline constexpr uint16_t CarSetForm160 = 160;
static_assert(sizeof CarSetMagic == CarSetMagicLength + 1);

// Why a file did not become a car set value.
enum CarSetReadResult {
  CarSetReadOk,
  CarSetNotFound,     // missing, or not a regular file
  CarSetTooLarge,     // over CarSetMaxBytes
  CarSetUnreadable,   // a read failed part way
  CarSetNotSupported, // not a car set of either form
};

struct CarSet {
  std::string Path; // as given, for messages
  std::vector<uint8_t> Bytes;
  uint16_t Form = 0; // 120 or 160 once read
  int TrailerValid = 0;
  // 0 when the head does not hold the whole directory; Directory is then only partly filled.
  int DirectoryRead = 0;
  CarSetDirectory Directory;
  int ReadError = 0; // the errno value behind CarSetNotFound or CarSetUnreadable
};

// Reads Path whole, its size checked first, and identifies it. Everything else is set only
// with CarSetReadOk.
CarSetReadResult ReadCarSet(const std::string &Path, CarSet *Set);
// The same for bytes already in memory (a car set sent to the Studio), Path for messages.
CarSetReadResult CarSetFromBytes(const std::string &Path, std::vector<uint8_t> Bytes, CarSet *Set);
// The identification's lines for a result other than CarSetReadOk, as the install run prints
// them ("%s - File Not Found!", "%s - Not a supported Quillon Car Set!" and its second line).
std::string CarSetReadMessage(const CarSet &Set, CarSetReadResult Result);

// The form by the head alone, 0 when it is neither.
uint16_t CarSetFormOf(const uint8_t *Bytes, size_t Length);
// 1 when the last four bytes hold the checksum pair over the bytes before them.
int CarSetTrailerValid(const std::vector<uint8_t> &Bytes);
// The directory read from the bytes, as ReadCarSetDirectory reads it from a file.
int CarSetDirectoryOf(const std::vector<uint8_t> &Bytes, uint16_t Form, CarSetDirectory *Directory);

// Span's bytes inside the covered data, null when it does not lie there.
const uint8_t *CarSetBytesAt(const CarSet &Set, CarSetSpan Span);

// A car set's data picked out of its data area and settings block: what --info shows, --extract
// writes as text and --pack builds a car set from.
struct CarSetValues {
  uint8_t DriverZero = 0;
  std::array<uint8_t, DataSectionsLength> Sections{};
  uint8_t HasGameSettings = 0;
  std::array<uint8_t, GameSettingsLength> Settings{}; // when HasGameSettings
};

// The pixels of each bitmap to write, top row first (the car set keeps the bottom row first);
// none where the bitmap keeps what it holds.
using CarSetPictures = std::array<std::optional<std::vector<uint8_t>>, BitmapCount>;

// A fresh version 160 car set's directory: the sections in the format's order, each straight
// after the one before, with the bytes it skips before its first pixel; 0 for the offset of an
// absent section.
CarSetDirectory FreshCarSetDirectory(int HasTyres, int HasGameSettings);
// The whole file of a fresh car set with that directory: its head, then zeros.
std::vector<uint8_t> FreshCarSetBytes(const CarSetDirectory &D);
// Writes Values and Pictures at their places in Bytes, a car set laid out as D, then renews its
// trailer.
void PutCarSetContent(std::vector<uint8_t> &Bytes, const CarSetDirectory &D,
                      const CarSetValues &Values, const CarSetPictures &Pictures);
