// carset.cpp - a car set read once, bounded, and identified from its bytes
#include "carset/carset.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "carset/checksum.h"
#include "host/bytes.h"
#include "host/file.h"
#include "host/path.h"

uint16_t CarSetFormOf(const uint8_t *Bytes, size_t Length) {
  // Bytes past the end of a short file count as zero.
  char Head[CarSetMagicLength + 1] = {};
  // Head is one byte longer than what is copied, so it stays NUL-ended for the text comparisons
  // below, however short the file is.
  std::copy_n(Bytes, Length < CarSetMagicLength ? Length : CarSetMagicLength, Head);
  if (HostSameName(Head, CarSetMagic)) {
    uint8_t Word[2] = {};
    // The form word lies right after the seven magic bytes, at offsets 7 and 8; each byte is
    // tested on its own, so a file of eight bytes still gives its first one.
    for (size_t i = 0; i < 2; ++i)
      if (CarSetFormAt + i < Length) Word[i] = Bytes[CarSetFormAt + i];
    // Once the magic matches, the version 120 text is not tried any more: a form word other than
    // 160 gives 0.
    return GetU16(Word) == CarSetForm160 ? CarSetForm160 : 0;
  }
  // The comparison runs to the NUL, so "120" must be followed by a zero byte or by the end of the
  // file; "1201" is refused.
  return std::strcmp(Head, CarSetForm120Text) == 0 ? CarSetForm120 : 0;
}

int CarSetTrailerValid(const std::vector<uint8_t> &Bytes) {
  // Without this test the unsigned size() - 4 below would wrap round to a huge count.
  if (Bytes.size() < 4) return 0;
  CheckSumState State;
  CheckSumAdd(&State, Bytes.data(), Bytes.size() - 4);
  const uint8_t *Trailer = Bytes.data() + Bytes.size() - 4;
  return GetU16(Trailer) == State.Sum && GetU16(Trailer + 2) == State.Cycle;
}

int CarSetDirectoryOf(const std::vector<uint8_t> &Bytes, uint16_t Form,
                      CarSetDirectory *Directory) {
  *Directory = CarSetDirectory{};
  Directory->Form = Form;
  const int64_t Length = static_cast<int64_t>(Bytes.size());
  if (Length < 4 || (Form != CarSetForm120 && Form != CarSetForm160)) return 0;
  Directory->CoveredLength = Length - 4;
  // Version 120 needs its head only up to and including the tyre flag, the one field read from it
  // here.
  const int32_t HeadLength = Form == CarSetForm120 ? V120HasTyresAt + 1 : V160HeadLength;
  // Measured against the covered length, so that trailer bytes are not taken for part of the head.
  if (Directory->CoveredLength < HeadLength) return 0;
  const uint8_t *Head = Bytes.data();
  if (Form == CarSetForm120) {
    Directory->HasTyres = Head[V120HasTyresAt];
    return 1;
  }
  // The offsets are copied as stored. A result of 1 says only that the head is whole;
  // CarSetBytesAt tests a span before it gives out a pointer.
  Directory->CarBitmapsOffset = GetI32(Head + V160CarBitmapsAt);
  Directory->HelmetBitmapOffset = GetI32(Head + V160HelmetBitmapAt);
  Directory->HasTyres = Head[V160HasTyresAt];
  Directory->TyreBitmapsOffset = GetI32(Head + V160TyreBitmapsAt);
  Directory->DataAreaOffset = GetI32(Head + V160DataAreaAt);
  Directory->HasGameSettings = Head[V160HasGameSettingsAt];
  Directory->GameSettingsOffset = GetI32(Head + V160GameSettingsAt);
  return 1;
}

CarSetReadResult ReadCarSet(const std::string &Path, CarSet *Set) {
  *Set = CarSet{};
  Set->Path = Path;
  errno = 0;
  const FilePtr File = HostOpen(Path, "rb");
  if (!File) { // a directory, a FIFO or a device is not opened for reading
    Set->ReadError = errno;
    return CarSetNotFound;
  }
  const int64_t Length = HostFileLength(File.get());
  if (Length < 0) {
    Set->ReadError = errno;
    return CarSetUnreadable;
  }
  if (Length > CarSetMaxBytes) return CarSetTooLarge;
  Set->Bytes.resize(static_cast<size_t>(Length));
  // A file that ends early makes fread come up short without setting errno; clearing it here lets
  // EIO stand for that case instead of a stale value.
  errno = 0;
  if (!Set->Bytes.empty() &&
      std::fread(Set->Bytes.data(), 1, Set->Bytes.size(), File.get()) != Set->Bytes.size()) {
    Set->ReadError = errno ? errno : EIO;
    Set->Bytes.clear();
    return CarSetUnreadable;
  }
  // The bytes move into a by-value parameter before the callee resets *Set, so that reset cannot
  // lose them.
  return CarSetFromBytes(Path, std::move(Set->Bytes), Set);
}

CarSetReadResult CarSetFromBytes(const std::string &Path, std::vector<uint8_t> Bytes, CarSet *Set) {
  *Set = CarSet{};
  Set->Path = Path;
  if (static_cast<int64_t>(Bytes.size()) > CarSetMaxBytes) return CarSetTooLarge;
  Set->Bytes = std::move(Bytes);
  Set->Form = CarSetFormOf(Set->Bytes.data(), Set->Bytes.size());
  // Path and Bytes stay filled on this return, while Form is 0.
  if (Set->Form == 0) return CarSetNotSupported;
  // Neither a wrong trailer nor an incomplete directory changes the result: callers must look at
  // TrailerValid and DirectoryRead after CarSetReadOk.
  Set->TrailerValid = CarSetTrailerValid(Set->Bytes);
  Set->DirectoryRead = CarSetDirectoryOf(Set->Bytes, Set->Form, &Set->Directory);
  return CarSetReadOk;
}

std::string CarSetReadMessage(const CarSet &Set, CarSetReadResult Result) {
  const std::string &Path = Set.Path;
  switch (Result) {
  case CarSetReadOk:
    return "";
  case CarSetNotFound:
    return Path + " - File Not Found!\n";
  case CarSetUnreadable:
    return Path + " - " + HostErrnoReason("Cannot be read", Set.ReadError ? Set.ReadError : EIO) +
           "!\n";
  // Both results share the message below, so an oversized file is reported as not supported.
  case CarSetTooLarge:
  case CarSetNotSupported:
    break;
  }
  return Path + " - Not a supported Quillon Car Set!\nVELMORA v1.60 supports car sets created with "
                "Quillon v1.2x, v1.5x or v1.60.\n";
}

const uint8_t *CarSetBytesAt(const CarSet &Set, CarSetSpan Span) {
  if (!Set.DirectoryRead || !SpanInside(Set.Directory, Span)) return nullptr;
  return Set.Bytes.data() + Span.First;
}

CarSetDirectory FreshCarSetDirectory(int HasTyres, int HasGameSettings) {
  CarSetDirectory D;
  D.Form = CarSetForm160;
  D.HasTyres = static_cast<uint8_t>(HasTyres);
  D.HasGameSettings = static_cast<uint8_t>(HasGameSettings);
  // At is the next free offset: each section present takes it and then moves it on by its length,
  // while an absent one leaves it alone.
  int32_t At = V160HeadLength;
  D.CarBitmapsOffset = At;
  At += V160CarSkip + CarCount * CarBitmapBytes;
  D.HelmetBitmapOffset = At;
  At += V160HelmetSkip + BitmapBytes(HelmetIndex);
  if (HasTyres) {
    D.TyreBitmapsOffset = At;
    At += TyreBitmapsBytes();
  }
  D.DataAreaOffset = At;
  // The extra 1 is the DriverZero byte, which is kept apart from the data sections.
  At += 1 + DataSectionsLength;
  if (HasGameSettings) {
    D.GameSettingsOffset = At;
    At += GameSettingsLength;
  }
  D.CoveredLength = At;
  return D;
}

std::vector<uint8_t> FreshCarSetBytes(const CarSetDirectory &D) {
  // The four bytes past the covered length are room for the trailer, which PutCarSetContent
  // computes.
  std::vector<uint8_t> Bytes(static_cast<size_t>(D.CoveredLength) + 4, 0);
  std::copy_n(CarSetMagic, CarSetMagicLength, Bytes.begin());
  PutU16(&Bytes[CarSetFormAt], CarSetForm160);
  PutU32(&Bytes[V160CarBitmapsAt], static_cast<uint32_t>(D.CarBitmapsOffset));
  PutU32(&Bytes[V160HelmetBitmapAt], static_cast<uint32_t>(D.HelmetBitmapOffset));
  Bytes[V160HasTyresAt] = D.HasTyres;
  PutU32(&Bytes[V160TyreBitmapsAt], static_cast<uint32_t>(D.TyreBitmapsOffset));
  PutU32(&Bytes[V160DataAreaAt], static_cast<uint32_t>(D.DataAreaOffset));
  Bytes[V160HasGameSettingsAt] = D.HasGameSettings;
  PutU32(&Bytes[V160GameSettingsAt], static_cast<uint32_t>(D.GameSettingsOffset));
  return Bytes;
}

void PutCarSetContent(std::vector<uint8_t> &Bytes, const CarSetDirectory &D,
                      const CarSetValues &Values, const CarSetPictures &Pictures) {
  Bytes[static_cast<size_t>(LocateDriverZero(D).First)] = Values.DriverZero;
  std::copy(Values.Sections.begin(), Values.Sections.end(),
            Bytes.begin() + LocateDataSections(D).First);
  // The directory decides here, not Values.HasGameSettings; when only D has the flag, whatever
  // Settings holds is written, zeros by default.
  if (D.HasGameSettings)
    std::copy(Values.Settings.begin(), Values.Settings.end(),
              Bytes.begin() + LocateGameSettings(D).First);
  for (int Index = 0; Index < BitmapCount; ++Index) {
    const std::optional<std::vector<uint8_t>> &Pixels = Pictures[static_cast<size_t>(Index)];
    // Pixels that are present must hold at least Rows * BitmapWidth bytes, as the copy does not
    // check their size.
    if (!Pixels) continue;
    const int32_t Rows = BitmapRows[static_cast<size_t>(Index)];
    const int64_t First = LocateBitmap(D, Index).First;
    // Turns the picture upside down: with 4 rows, row 0 goes to First + 3 * BitmapWidth and row 3
    // to First.
    for (int32_t Row = 0; Row < Rows; ++Row)
      std::copy_n(Pixels->begin() + static_cast<ptrdiff_t>(Row) * BitmapWidth, BitmapWidth,
                  Bytes.begin() + First + static_cast<int64_t>(Rows - 1 - Row) * BitmapWidth);
  }
  // This must come last, since the pair covers every byte before the trailer; a later change to
  // Bytes makes it stale.
  CheckSumState State;
  CheckSumAdd(&State, Bytes.data(), Bytes.size() - 4);
  PutCheckSum(&Bytes[Bytes.size() - 4], State);
}
