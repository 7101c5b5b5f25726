// convert.cpp - the pictures of an install: car set pixels into a BMP, the BMP into a
// temporary file for the converter
#include "artwork/convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "carset/layout.h"
#include "host/file.h"
#include "host/hash.h"
#include "host/path.h"
#include "picture/bmp.h"
#include "picture/greenfix.h"
#include "report/services.h"

// Builds a car set's bitmap as a whole BMP in memory, carries it to the converter in a temporary
// file, and finds and checks the JAM files that belong to the bitmaps. BitmapFileBytes makes the
// bytes, WriteTemporaryBmp puts them into a file newly created by CreateTemporaryBmp, and
// NoteTemporaryBmp then stages a note of their size and hash beside it.
// RemoveTemporaryBmpLeftovers builds the same note text again from a BMP it finds, so both sides
// must keep using one format. The JAM path functions index szJams unchecked and need an Index from
// 0 to BitmapCount - 1.
std::string JamPath(const std::string &szGame, int Index) {
  return HostLocate(HostLocate(szGame, "GAMEJAMS"),
                    std::string(szJams[static_cast<size_t>(Index)]) + ".JAM");
}

std::array<std::string, BitmapCount> LocateJams(const std::string &szGame) {
  std::array<std::string, BitmapCount> Paths;
  const std::string Folder = HostLocate(szGame, "GAMEJAMS");
  for (int Index = 0; Index < BitmapCount; ++Index)
    Paths[static_cast<size_t>(Index)] =
        HostLocate(Folder, std::string(szJams[static_cast<size_t>(Index)]) + ".JAM");
  return Paths;
}

std::string JamShown(const std::string &szGame, int Index) {
  return HostJoinPath(HostJoinPath(szGame, "GAMEJAMS"),
                      std::string(szJams[static_cast<size_t>(Index)]) + ".JAM");
}

FilePtr CreateTemporaryBmp(const std::string &Folder, const std::string &Name,
                           const std::vector<std::string> &WorkNames, std::string *szBmpName) {
  for (int Try = 0; Try < 100000; ++Try) {
    std::string Base = Name.substr(0, 8);
    if (Try > 0) {
      const std::string Tail = "~" + std::to_string(Try);
      // The tail counts toward the eight characters: WILLIAMS becomes WILLIA~1 on the first retry
      // and WILLI~10 on the tenth.
      Base = Base.substr(0, 8 - Tail.size()) + Tail;
    }
    const std::string BmpName = Base + ".BMP";
    // A user's williams.bmp counts too: a DOS converter could not tell the two apart.
    if (std::any_of(WorkNames.begin(), WorkNames.end(),
                    [&](const std::string &Taken) { return HostSameName(Taken, BmpName); }))
      continue;
    *szBmpName = Folder == "." ? BmpName : HostJoinPath(Folder, BmpName);
    errno = 0;
    // The "x" makes creation fail when the file exists, so a name that appeared after WorkNames
    // was listed is not overwritten either.
    FilePtr Bitmap = HostOpen(*szBmpName, "wbx");
    if (Bitmap) {
      std::setvbuf(Bitmap.get(), nullptr, _IONBF, 0);
      return Bitmap;
    }
    // Only a taken name is worth another try; a missing folder or a full disk would fail for the
    // next name too.
    if (errno != EEXIST) break;
  }
  szBmpName->clear();
  return {};
}

int WriteTemporaryBmp(const std::string &Folder, const std::string &Name,
                      const std::vector<std::string> &WorkNames, const std::vector<uint8_t> &Bmp,
                      std::string *szBmpName, int *Error) {
  errno = 0;
  FilePtr Bitmap = CreateTemporaryBmp(Folder, Name, WorkNames, szBmpName);
  if (!Bitmap) {
    *Error = errno ? errno : EIO;
    return 0;
  }
  errno = 0;
  int Written = HostWriteAt(Bitmap.get(), 0, Bmp.data(), Bmp.size());
  *Error = errno;
  // Closed before the converter reads it; a BMP that did not close whole fails.
  if (!HostClose(Bitmap) && Written) {
    Written = 0;
    *Error = errno;
  }
  if (Written) return 1;
  if (!*Error) *Error = EIO;
  // The stream is closed by now even after a failed write, because HostClose is the left operand
  // above. The path stays in szBmpName for the caller's message.
  HostDelete(*szBmpName);
  return 0;
}

int JamUsable(const std::string &szJamPath, int DryRun) {
  // A FIFO or a device in its place is no JAM file either.
  if (!DryRun) return HostIsRegularFile(szJamPath) && FileExists(szJamPath, 0);
  // What the real run meets: a regular file, readable by the backup and the converter,
  // writable once made so.
  const FilePtr Readable = HostOpen(szJamPath, "rb");
  return FileExists(szJamPath, 1) && HostIsRegularFile(szJamPath) && Readable &&
         HostCouldWrite(szJamPath);
}

int BitmapFileBytes(const CarSet &Set, int Index, int FixGreens, std::vector<uint8_t> *Bmp) {
  // Cleared before the checks, so that each return of 0 leaves Bmp empty.
  Bmp->clear();
  if (Index < 0 || Index >= BitmapCount) return 0;
  const CarSetSpan Span = LocateBitmap(Set.Directory, Index);
  // Pixels that the file does not hold before its trailer fail like a short read.
  const uint8_t *From = CarSetBytesAt(Set, Span);
  if (!From) return 0;
  Bmp->resize(static_cast<size_t>(BmpPixelsAt + Span.Length));
  uint8_t *Head = Bmp->data();
  FillBitmapHeaders(Head, Head + BmpFileHeaderSize, BitmapWidth, BitmapRows[Index]);
  FillColourTable(Head + BmpFileHeaderSize + BmpInfoHeaderSize);
  uint8_t *Pixels = Head + BmpPixelsAt;
  const size_t Count = static_cast<size_t>(Span.Length);
  std::copy_n(From, Count, Pixels);
  // The second pointer is the last pixel itself, not one past it. The fix works on the copy, and
  // Set keeps its own pixels.
  if (FixGreens) FixGreenPalette(Pixels, Pixels + Count - 1);
  return 1;
}

namespace {
constexpr const char *BmpNoteHead = "velmora temporary picture ";
// A BMP of 5000 bytes gives the head, "5000 ", its hash and a line end.
std::string BmpNoteText(const std::vector<uint8_t> &Bmp) {
  return BmpNoteHead + std::to_string(Bmp.size()) + " " + HostHash128(Bmp.data(), Bmp.size()) +
         "\n";
}
} // namespace

int NoteTemporaryBmp(const std::string &Folder, const std::string &szBmpName,
                     const std::vector<uint8_t> &Bmp, HostStagedFile &Note) {
  HostFolder Dir;
  if (HostOpenFolder(Folder, Dir)) return 0;
  const std::string Text = BmpNoteText(Bmp);
  // HostStageFileAt reports an error as true, hence the negation: 1 means that the note stands.
  return !HostStageFileAt(Dir, HostBaseName(szBmpName),
                          std::vector<uint8_t>(Text.begin(), Text.end()),
                          HostReplaceMode::ReplaceRegular, Note);
}

void RemoveTemporaryBmpLeftovers(const std::string &Folder) {
  HostFolder Dir;
  std::vector<std::string> Names;
  if (HostOpenFolder(Folder, Dir) || HostListFolder(Dir, Names)) return;
  for (const std::string &Name : Names) {
    if (!HostIsBesideName(Name)) continue;
    std::vector<uint8_t> Note, Bmp;
    if (HostReadFileAt(Dir, Name, 256, Note)) continue;
    const std::string Text(Note.begin(), Note.end());
    // Other work may use the same kind of temporary name; without this head the file is left
    // alone.
    if (Text.rfind(BmpNoteHead, 0) != 0) continue;
    // The BMP's name is what precedes the last ".velmora-" in the note's name.
    const std::string Target = Name.substr(0, Name.rfind(".velmora-"));
    if (!HostReadFileAt(Dir, Target, 1 << 20, Bmp) && BmpNoteText(Bmp) == Text)
      HostRemoveAt(Dir, Target);
    // The note goes after its BMP: a run killed between the two still leaves the note for the next
    // cleanup.
    HostRemoveAt(Dir, Name);
  }
}
