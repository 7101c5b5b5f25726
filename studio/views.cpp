// views.cpp - what the page's views draw from: pictures as palette indexes, the palette, the
// exports in the game palette, and the JAMs of an installation
#include "studio/views.h"

#include <algorithm>

#include "artwork/convert.h"
#include "carset/layout.h"
#include "carset/names.h"
#include "carset/toml.h"
#include "commands/info.h"
#include "commands/look.h"
#include "converter/jam_file.h"
#include "converter/jam_to_bmp.h"
#include "host/bytes.h"
#include "host/dir.h"
#include "host/file.h"
#include "host/hash.h"
#include "host/path.h"
#include "host/resolve.h"
#include "picture/bmp.h"
#include "picture/palette.h"
#include "picture/palette_files.h"
#include "studio/paths.h"
#include "studio/state.h"

// stb's zlib stream, defined with its PNG writer in the picture layer (libdeflate's where the
// build has it).
extern "C" unsigned char *stbi_zlib_compress(unsigned char *Data, int Length, int *OutLength,
                                             int Quality);

namespace {
// No JAM of the game comes near this: its artwork and its records fit in a few hundred KB.
constexpr int64_t LargestJam = 4 << 20;
// The cap on the list ListJams builds. StudioGameJams reports "complete" as true while the list is
// shorter than this, so a list of exactly 4096 counts as possibly cut off.
constexpr size_t MostJams = 4096;
// The tallest picture an export takes: a JAM's canvas is at most 65,535 rows of 256.
constexpr int TallestExport = 65535;

// The body is a std::string used as a byte container: zero bytes are kept, since the length comes
// from the vector and not from a terminator. Status keeps StudioAnswer's default.
StudioAnswer Octets(std::vector<uint8_t> Bytes, const char *Type = "application/octet-stream") {
  StudioAnswer A;
  A.ContentType = Type;
  A.Body.assign(Bytes.begin(), Bytes.end());
  return A;
}

// Bytes must not point into To, because the insertion may move To's storage. A Count of 0 adds
// nothing, which Chunk relies on for the empty IEND.
void Append(std::vector<uint8_t> &To, const void *Bytes, size_t Count) {
  const auto *From = static_cast<const uint8_t *>(Bytes);
  To.insert(To.end(), From, From + Count);
}

// PNG stores its numbers with the highest byte first, whatever the host's order: 256 becomes 00 00
// 01 00.
void AppendU32Big(std::vector<uint8_t> &To, uint32_t Value) {
  const uint8_t Bytes[4] = {static_cast<uint8_t>(Value >> 24), static_cast<uint8_t>(Value >> 16),
                            static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value)};
  Append(To, Bytes, 4);
}

// The CRC-32 table PNG uses, worked out at compile time: entry n is the remainder of the byte n
// after eight shifts with the reflected polynomial. For n = 128, seven shifts bring the set bit
// down to 1 and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> CrcTable = [] {
  std::array<uint32_t, 256> Table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    Table[n] = c;
  }
  return Table;
}();

// Appends one PNG chunk: the length of Data alone, the four letters of Kind, Data, then the CRC.
// Kind must have at least four characters, as four are copied without a look at its end.
void Chunk(std::vector<uint8_t> &Png, const char *Kind, const std::vector<uint8_t> &Data) {
  AppendU32Big(Png, static_cast<uint32_t>(Data.size()));
  // Taken after the length is written, because the CRC covers the kind and the data but not the
  // length.
  const size_t From = Png.size();
  Append(Png, Kind, 4);
  Append(Png, Data.data(), Data.size());
  uint32_t Crc = 0xFFFFFFFFu;
  for (size_t k = From; k < Png.size(); ++k)
    Crc = CrcTable[(Crc ^ Png[k]) & 0xFF] ^ (Crc >> 8);
  AppendU32Big(Png, Crc ^ 0xFFFFFFFFu);
}

// 768 bytes, with the colour of index i at 3 * i. The same bytes serve as the PNG's PLTE chunk,
// the "rgb" palette and the head of StudioIndexes' answer, so a change of layout here reaches all
// three.
std::vector<uint8_t> PaletteRgb() {
  std::vector<uint8_t> Rgb;
  for (int i = 0; i < 256; ++i) {
    const uint8_t Index = static_cast<uint8_t>(i);
    const uint8_t Colour[3] = {PaletteRed(Index), PaletteGreen(Index), PaletteBlue(Index)};
    Append(Rgb, Colour, 3);
  }
  return Rgb;
}

// Returns 1 for a number from 1 to Most. Signs, spaces and an empty text are refused before
// std::stoi, which would throw on some of them, and six digits at most (999999) fit an int. Value
// may be set even when the answer is 0.
int WholeNumber(const std::string &Text, int Most, int &Value) {
  if (Text.empty() || Text.size() > 6 || Text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  Value = std::stoi(Text);
  return Value >= 1 && Value <= Most;
}

// A name for a download: letters, digits, '-', '_' and '.', nothing that leads anywhere.
std::string DownloadName(const std::string &Name, const std::string &Extension) {
  // The name ends up between quotes in a header, so quotes, slashes and line ends must not
  // survive. Dots go too, leaving the extension's as the last word on the type: "Lotus 107/a.bmp"
  // with ".png" becomes "Lotus107abmp.png".
  std::string Safe;
  for (const char C : Name)
    if (std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_') Safe += C;
  return (Safe.empty() ? std::string("picture") : Safe.substr(0, 64)) + Extension;
}

StudioAnswer Download(std::vector<uint8_t> Bytes, const char *Type, const std::string &Name) {
  StudioAnswer A = Octets(std::move(Bytes), Type);
  A.Headers.push_back({"Content-Disposition", "attachment; filename=\"" + Name + "\""});
  return A;
}

// The installation's GAMEJAMS folder, as it is spelled on disk; "" when it has none.
std::string JamFolder(const std::string &Game) {
  // A GAMEJAMS that is itself a link counts as none, so both callers answer 404 for it.
  const std::string Folder = HostLocate(Game, "GAMEJAMS");
  return HostIsDirectory(Folder) && !HostIsLink(Folder) ? Folder : "";
}

// Walks depth first and adds to the one array that all levels share, so the cap holds for the
// whole tree. Names are shown relative to GAMEJAMS with '/' between parts, the form StudioGameJam
// takes back.
void ListJams(const std::string &Folder, const std::string &Relative, int Level, StudioJson &Jams) {
  std::vector<std::string> Names;
  // GAMEJAMS itself is level 0, so folders down to four levels below it are listed. A folder that
  // cannot be read adds nothing and does not fail the answer.
  if (Level > 4 || !HostListDirectory(Folder, &Names)) return;
  // A directory is read in no promised order; sorting gives the same list each time and decides
  // which JAMs remain when the cap cuts it.
  std::sort(Names.begin(), Names.end());
  for (const std::string &Name : Names) {
    if (Jams.size() >= MostJams) return;
    const std::string Path = HostJoinPath(Folder, Name);
    const std::string Shown = Relative.empty() ? Name : Relative + "/" + Name;
    // A link may lead out of the installation: none is followed.
    if (HostIsLink(Path)) continue;
    if (HostIsDirectory(Path)) {
      ListJams(Path, Shown, Level + 1, Jams);
      continue;
    }
    // Five characters at least: one before ".JAM". The length test must come first, as the substr
    // would throw for a name shorter than four.
    if (Name.size() < 5 || !HostSameName(Name.substr(Name.size() - 4), ".JAM") ||
        !HostIsRegularFile(Path))
      continue;
    FilePtr File = HostOpen(Path, "rb");
    // A JAM that cannot be opened is still listed, with size -1.
    const int64_t Length = File ? HostFileLength(File.get()) : -1;
    Jams.push_back({{"name", Shown}, {"size", Length}});
  }
}

// A whole number of Value within From to To.
int InRange(const StudioJson &Value, int64_t From, int64_t To, int64_t &Number) {
  // Refuses texts, booleans and fractions, 5.0 included. Number is written before the range test,
  // so it may be used only after a result of 1.
  if (!Value.is_number_integer()) return 0;
  Number = Value.get<int64_t>();
  return Number >= From && Number <= To;
}

// One edit put into the car set's values where it is a number or a list of numbers the field
// can hold; anything else (names, values the checks refuse) leaves the value as it was.
void PutEdit(LookCarSet &Set, const std::string &Key, const StudioJson &Value) {
  int64_t Number = 0;
  if (Key == "CarSet.DriverZero") {
    if (InRange(Value, 0, 255, Number)) Set.DriverZero = static_cast<uint8_t>(Number);
    return;
  }
  if (Key.rfind("Settings.", 0) == 0) {
    // Each setting is a 16-bit value at byte 2 * n. Negative numbers are stored in two's
    // complement: -1 becomes 65535. A car set without game settings passes through unchanged.
    for (int n = 0; Set.Directory.HasGameSettings && n < GameSettingCount; ++n)
      if (Key.substr(9) == GameSettingKey(n) && InRange(Value, -32768, 32767, Number))
        PutU16(Set.Settings.data() + 2 * n, static_cast<uint16_t>(Number));
    return;
  }
  // The remaining keys look like "Teams[12].name-of-field": here Open is 5 and Close is 8, and
  // everything between them must be digits.
  const size_t Open = Key.find('['), Close = Key.find("].");
  if (Open == std::string::npos || Close == std::string::npos || Close <= Open + 1 ||
      Key.find_first_not_of("0123456789", Open + 1) != Close)
    return;
  const std::string Record = Key.substr(0, Open), Field = Key.substr(Close + 2);
  // At most three digits in the brackets, so std::stoi cannot overflow. The slot is held against
  // the section's own count in Put.
  if (Close - Open > 4) return;
  const int Slot = std::stoi(Key.substr(Open + 1, Close - Open - 1));
  // Looks the field up in the table given, which names its section; the section gives the number
  // of entries and their size. The test of Slot keeps the write below within the section.
  const auto Put = [&](const TomlField *Fields, size_t Count) {
    for (size_t k = 0; k < Count; ++k) {
      const TomlField &F = Fields[k];
      if (Field != F.Key || Slot >= DataSections[F.Section].Entries) continue;
      const int Size = static_cast<int>(DataSections[F.Section].EntrySize);
      // The entry's place is turned into an offset and applied to Set.Sections, which gives a
      // pointer that may be written through.
      uint8_t *Entry = Set.Sections.data() +
                       (DataEntry(Set.Sections.data(), F.Section, Slot) - Set.Sections.data());
      if (F.Kind == TomlNumber && InRange(Value, 0, Size == 2 ? 65535 : 255, Number)) {
        if (Size == 2)
          PutU16(Entry, static_cast<uint16_t>(Number));
        else
          Entry[0] = static_cast<uint8_t>(Number);
      }
      // A list must have exactly as many items as the entry has bytes, and all are checked before
      // the first is written, so a bad item cannot leave the entry half changed.
      if (F.Kind == TomlIndexes && Value.is_array() && Value.size() == static_cast<size_t>(Size)) {
        for (const StudioJson &Item : Value)
          if (!InRange(Item, 0, 255, Number)) return;
        for (int i = 0; i < Size; ++i)
          Entry[i] = static_cast<uint8_t>(Value[static_cast<size_t>(i)].get<int>());
      }
    }
  };
  if (Record == "Teams") Put(TeamFields, std::size(TeamFields));
  if (Record == "Drivers") Put(DriverFields, std::size(DriverFields));
}

// Returns 1 with Game set, or 0 with Refusal ready to be sent. The path is wrapped as {"game":
// ...} because StudioGameOf reads it from a request. Its wording picks the status: "outside" in
// Why means 403, so rewording that message there changes the answer here.
int GameFolder(StudioState &State, const std::string &GamePath, std::string &Game,
               StudioAnswer &Refusal) {
  std::string Why;
  Game = StudioGameOf(State, StudioJson{{"game", GamePath}}, Why);
  if (!Game.empty()) return 1;
  Refusal = StudioError(Why.find("outside") != std::string::npos ? 403 : 400, Why);
  return 0;
}
} // namespace

// Indexes must hold Width * Rows bytes. The chunks follow PNG's order: the header first, the
// palette before the pixels, the end last.
std::vector<uint8_t> StudioIndexedPng(const uint8_t *Indexes, int Width, int Rows) {
  std::vector<uint8_t> Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> Head;
  AppendU32Big(Head, static_cast<uint32_t>(Width));
  AppendU32Big(Head, static_cast<uint32_t>(Rows));
  const uint8_t Rest[5] = {8, 3, 0, 0, 0}; // 8 bits, a palette, deflate, no filter, no interlace
  Append(Head, Rest, 5);
  Chunk(Png, "IHDR", Head);
  Chunk(Png, "PLTE", PaletteRgb());
  // Every row with filter 0: palette indexes gain nothing from prediction.
  std::vector<uint8_t> Raw;
  // One filter byte precedes each row: 4 x 2 pixels take 2 * (4 + 1) = 10 bytes.
  Raw.reserve(static_cast<size_t>(Rows) * (static_cast<size_t>(Width) + 1));
  for (int r = 0; r < Rows; ++r) {
    Raw.push_back(0);
    Append(Raw, Indexes + static_cast<size_t>(r) * static_cast<size_t>(Width),
           static_cast<size_t>(Width));
  }
  int Length = 0;
  // The compressor allocates its result and hands it over: it is copied into Data and then
  // released with std::free. The length goes in as an int; the largest export, 65,535 rows of 4096
  // + 1 bytes, is about 268 million and fits.
  unsigned char *Zlib = stbi_zlib_compress(Raw.data(), static_cast<int>(Raw.size()), &Length, 8);
  std::vector<uint8_t> Data(Zlib, Zlib + (Zlib ? Length : 0));
  std::free(Zlib);
  Chunk(Png, "IDAT", Data);
  Chunk(Png, "IEND", {});
  return Png;
}

std::vector<uint8_t> StudioIndexedBmp(const uint8_t *Indexes, int Width, int Rows) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8. The
  // vector starts zeroed, so the padding is zero.
  const size_t Stride = (static_cast<size_t>(Width) + 3) / 4 * 4;
  std::vector<uint8_t> Bmp(static_cast<size_t>(BmpPixelsAt) + Stride * static_cast<size_t>(Rows));
  FillBitmapHeaders(Bmp.data(), Bmp.data() + BmpFileHeaderSize, Width, Rows);
  FillColourTable(Bmp.data() + BmpFileHeaderSize + BmpInfoHeaderSize);
  // Row r of the file is row Rows - 1 - r of the picture, as a BMP starts with its bottom row.
  for (int r = 0; r < Rows; ++r)
    std::copy_n(Indexes + static_cast<size_t>(Rows - 1 - r) * static_cast<size_t>(Width), Width,
                Bmp.begin() + BmpPixelsAt + static_cast<std::ptrdiff_t>(Stride * r));
  return Bmp;
}

StudioAnswer StudioIndexes(StudioState &State, const std::string &Path, const std::string &Fix) {
  LookCarSet Set;
  std::string Resolved;
  StudioAnswer Refusal;
  if (!StudioOpenCarSet(State, Path, Set, Resolved, Refusal)) return Refusal;
  // The answer carries no lengths: the page finds a picture by adding up 768 and the rows of those
  // before it, so neither the order nor a skipped picture may vary. One unreadable picture
  // therefore fails the whole answer.
  std::vector<uint8_t> Answer = PaletteRgb();
  std::vector<uint8_t> Bmp;
  // The tyre pictures come last in index order, so a car set without them just ends sooner.
  const int Last = Set.Directory.HasTyres ? BitmapCount : FirstTyreIndex;
  for (int Index = 0; Index < Last; ++Index) {
    if (!BitmapFileBytes(Set, Index, Fix == "1", &Bmp))
      return StudioError(422, "picture " + std::to_string(Index) + " could not be read");
    const int Rows = BitmapRows[static_cast<size_t>(Index)];
    // The BMP holds its bottom row first; the page draws the top row first.
    for (int r = Rows - 1; r >= 0; --r)
      Append(Answer, Bmp.data() + BmpPixelsAt + static_cast<size_t>(r) * BitmapWidth, BitmapWidth);
  }
  StudioAnswer A = Octets(std::move(Answer));
  // What the page keeps a draft under: this file's content, so that a draft is offered back
  // only for the car set it was made on.
  A.Headers.push_back({"X-Car-Set-Hash", HostHash128(Set.Bytes.data(), Set.Bytes.size())});
  return A;
}

StudioAnswer StudioPaletteFile(const std::string &Format) {
  // Answered first, as the bare bytes are sent without a file name, unlike the formats below.
  if (Format == "rgb") return Octets(PaletteRgb());
  PaletteFormat Chosen;
  // A dot inside Format is refused, so something like "x.gpl" cannot slip an additional part into
  // the download's name.
  if (!PaletteFormatOf("GP2." + Format, &Chosen) || Format.find('.') != std::string::npos)
    return StudioError(400, "the palette is written as gpl, act, pal, png or rgb");
  std::vector<uint8_t> Bytes;
  std::string Reason;
  if (!PaletteFileBytes(Chosen, &Bytes, &Reason)) return StudioError(500, Reason);
  return Download(std::move(Bytes),
                  Chosen == PaletteSwatch ? "image/png" : "application/octet-stream",
                  "GP2." + Format);
}

StudioAnswer StudioExport(const std::string &WidthText, const std::string &Format,
                          const std::string &Name, const std::string &Indexes) {
  int Width = 0;
  // A width of at least 1 also keeps the divisions below from dividing by zero.
  if (!WholeNumber(WidthText, 4096, Width)) return StudioError(400, "no width of the picture");
  if (Indexes.empty() || Indexes.size() % static_cast<size_t>(Width) != 0 ||
      Indexes.size() / static_cast<size_t>(Width) > TallestExport)
    return StudioError(400, "the indexes are not whole rows of the width given");
  // 42,240 bytes at width 256 make 165 rows; one byte more would have been refused above.
  const int Rows = static_cast<int>(Indexes.size() / static_cast<size_t>(Width));
  // Borrowed from Indexes, which outlives the use.
  const auto *Pixels = reinterpret_cast<const uint8_t *>(Indexes.data());
  if (Format == "png")
    return Download(StudioIndexedPng(Pixels, Width, Rows), "image/png", DownloadName(Name, ".png"));
  if (Format == "bmp")
    return Download(StudioIndexedBmp(Pixels, Width, Rows), "image/bmp", DownloadName(Name, ".bmp"));
  return StudioError(400, "a picture is exported as png or bmp");
}

StudioAnswer StudioGameJams(StudioState &State, const std::string &GamePath) {
  std::string Game;
  StudioAnswer Refusal;
  if (!GameFolder(State, GamePath, Game, Refusal)) return Refusal;
  const std::string Folder = JamFolder(Game);
  if (Folder.empty()) return StudioError(404, GamePath + " has no GAMEJAMS folder");
  StudioJson Jams = StudioJson::array();
  ListJams(Folder, "", 0, Jams);
  return StudioJsonAnswer(
      {{"game", GamePath}, {"jams", Jams}, {"complete", Jams.size() < MostJams}});
}

StudioAnswer StudioGameJam(StudioState &State, const std::string &GamePath,
                           const std::string &Name) {
  std::string Game;
  StudioAnswer Refusal;
  if (!GameFolder(State, GamePath, Game, Refusal)) return Refusal;
  std::string Path = JamFolder(Game);
  if (Path.empty()) return StudioError(404, GamePath + " has no GAMEJAMS folder");
  // Each part of the name a plain name, none a link: the JAM lies inside GAMEJAMS.
  size_t At = 0;
  // The <= lets a trailing '/' or an empty name yield one last empty part, which is refused.
  // "A/B.JAM" gives "A", then "B.JAM", and ends with At at 8, past its length of 7.
  while (At <= Name.size()) {
    size_t End = Name.find('/', At);
    if (End == std::string::npos) End = Name.size();
    const std::string Part = Name.substr(At, End - At);
    if (Part.empty() || Part == "." || Part == ".." || Part.find('\\') != std::string::npos ||
        Part.find(':') != std::string::npos || Part.find('\0') != std::string::npos)
      return StudioError(400, "no JAM of GAMEJAMS is named " + Name);
    // The link test runs on every prefix as it grows, so a linked folder midway is caught as well
    // as a linked file.
    Path = HostJoinPath(Path, Part);
    if (HostIsLink(Path)) return StudioError(403, Name + " is a link; the Studio reads none");
    At = End + 1;
  }
  // The type is tested before opening, since opening a FIFO for reading can block. A folder or a
  // missing file leaves Length at -1 and gets the 404.
  FilePtr File = HostIsRegularFile(Path) ? HostOpen(Path, "rb") : nullptr;
  const int64_t Length = File ? HostFileLength(File.get()) : -1;
  std::vector<uint8_t> Bytes;
  if (Length < 0) return StudioError(404, Name + " is missing or cannot be read");
  if (Length > LargestJam) return StudioError(422, Name + " is larger than any JAM of the game");
  if (!HostReadAll(File.get(), Bytes)) return StudioError(404, Name + " cannot be read");
  Jam Read;
  std::string Why;
  if (!ParseJamInPlace(Bytes, Read, Why)) return StudioError(422, Name + ": " + Why);
  StudioJson Textures = StudioJson::array();
  for (const JamTexture &T : Read.Textures)
    Textures.push_back(
        {{"x", T.X}, {"y", T.Y}, {"width", T.Width}, {"height", T.Height}, {"q", T.Q}});
  // One index per canvas pixel, sent as base64 because JSON text cannot carry arbitrary bytes.
  const std::vector<uint8_t> Pixels = JamPixels(Read);
  return StudioJsonAnswer({{"name", Name},
                           {"width", JamCanvasWidth},
                           {"height", Read.Height},
                           {"textures", Textures},
                           {"pixels", StudioBase64(std::string(Pixels.begin(), Pixels.end()))}});
}

// Works on a copy in memory: the edits go into Set and CarSetInfo reads them back out, while the
// file stays as it is. An edit PutEdit does not accept raises no error; the answer then shows the
// value the file holds.
StudioAnswer StudioDerive(StudioState &State, const StudioJson &Request) {
  if (!Request.contains("path") || !Request["path"].is_string())
    return StudioError(400, "\"path\" must name a car set");
  if (Request.contains("edits") && !Request["edits"].is_object())
    return StudioError(400, "\"edits\" must be an object of field keys and values");
  LookCarSet Set;
  std::string Resolved;
  StudioAnswer Refusal;
  if (!StudioOpenCarSet(State, Request["path"].get<std::string>(), Set, Resolved, Refusal))
    return Refusal;
  if (Request.contains("edits"))
    for (auto It = Request["edits"].begin(); It != Request["edits"].end(); ++It)
      PutEdit(Set, It.key(), It.value());
  const StudioJson Info = CarSetInfo(Set);
  StudioJson Answer = StudioJson::object();
  // A part CarSetInfo leaves out is absent here too, rather than null.
  for (const char *Key : {"driver_zero", "teams", "drivers", "settings"})
    if (Info.contains(Key)) Answer[Key] = Info[Key];
  return StudioJsonAnswer(Answer);
}

StudioAnswer StudioHello(StudioState &State) {
  // Opens no car set and takes no lock, so it answers even while jobs hold State.Lock.
  return StudioJsonAnswer({{"studio", "VELMORA Studio"}, {"port", State.Port}});
}

StudioAnswer StudioStalePage() {
  // Built from fixed text alone, with no style sheet or script to fetch: a browser without the
  // token could not be counted on to get them.
  StudioAnswer A;
  A.Status = 403;
  A.ContentType = "text/html; charset=utf-8";
  A.Body = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>VELMORA "
           "Studio</title></head><body><main><h1>VELMORA Studio</h1><p>This page is from an "
           "earlier start of VELMORA Studio, or its address has no token: open the address "
           "that VELMORA Studio prints when it starts.</p></main></body></html>\n";
  return A;
}
