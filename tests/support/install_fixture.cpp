// install_fixture.cpp - test support: a synthetic GP2 installation
#include "support/install_fixture.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "support/carset_fixture.h"
#include "support/jam_fixture.h"
#include "support/run.h"

// The position of a name matters: BuildInstallation passes it to BuildGameJam and adds it to the
// seed, so reordering the list changes the content of each file.
const std::array<const char *, 19> FixtureJamNames = {
    "WILLIAMS", "TYRRELL", "BENETTON", "MCLAREN", "FOOTWORK", "LOTUS",  "JORDAN",
    "LARROUS",  "MINARDI", "LIGIER",   "FERRARI", "SAUBER",   "SIMTEK", "PACIFIC",
    "HELMETS1", "B1FTR",   "B2FTR",    "B1RTR",   "B2RTR"};
// Same order as FixtureRows, and in capitals because SameCode raises only the file's bytes before
// comparing.
const std::array<const char *, 7> FixtureVersionCodes = {"UK", "IT", "ES", "NE", "FR", "US", "DE"};

namespace {
// The string starts BeginOffset bytes before the code: the Italian one has its code at 5674339 and
// so begins at 5674330.
struct FixtureVersionRow {
  int64_t Offset;  // of the language code
  int BeginOffset; // of the code inside the string
  int Length;      // bytes velmora reads there
  const char *String;
};
// Typed in here a second time on purpose: the fixture must not borrow the code under test. The
// Italian string is one byte shorter than the 23 bytes read there: its NUL is the last of them.
const FixtureVersionRow FixtureRows[7] = {{5671742, 0, 23, "UK English Version 1.0b"},
                                          {5674339, 9, 23, "Versione Italiana 1.0b"},
                                          {5675468, 11, 23, "Versi\xA2n en espa\xA4ol 1.0b"},
                                          {5673613, 0, 23, "Nederlandse versie 1.0b"},
                                          {5674997, 8, 22,
                                           "Version fran\x87"
                                           "aise 1.0b"},
                                          {5671741, 0, 23, "US English Version 1.0b"},
                                          {5674543, 0, 21, "Deutsche Ausgabe 1.0b"}};

// Matches in either case, provided Code itself is in capitals.
bool SameCode(uint8_t a, uint8_t b, const char *Code) {
  return std::toupper(a) == Code[0] && std::toupper(b) == Code[1];
}

// The cast keeps a byte above 127 from reaching the character functions as a negative value, which
// they do not accept.
char SwappedCase(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
}

std::string Lower(std::string s) {
  for (char &c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
} // namespace

// Version must be 0 to 6 here, as the row is taken unchecked. Swapping touches just the two code
// letters, so "Versione Italiana" becomes "Versione iTaliana".
std::string FixtureVersionString(int Version, bool SwappedCaseCode) {
  const FixtureVersionRow &Row = FixtureRows[Version];
  std::string s = Row.String;
  if (SwappedCaseCode) {
    s[Row.BeginOffset] = SwappedCase(s[Row.BeginOffset]);
    s[Row.BeginOffset + 1] = SwappedCase(s[Row.BeginOffset + 1]);
  }
  return s;
}

// The same arguments give the same bytes. A negative Size picks the usual size of the version; a
// Version outside 0 to 6 takes the first size and gets no version string, which makes a file that
// matches none of the rows.
std::vector<uint8_t> BuildGameExe(int Version, uint32_t Seed, int64_t Size, bool SwappedCaseCode) {
  if (Size < 0) Size = FixtureExeSizes[Version >= 0 && Version < 7 ? Version : 0];
  std::vector<uint8_t> Exe(static_cast<size_t>(Size));
  FixtureRandom R(Seed * 7919u + 17u);
  R.Fill(Exe.data(), Exe.size());
  // No other row may match by chance.
  for (int r = 0; r < 7; ++r) {
    // Replacing the first byte is enough, as '#' matches no code. This runs before the string is
    // written, and the US string, one byte ahead of the UK place, leaves "S " there, which is no
    // UK code.
    const size_t At = static_cast<size_t>(FixtureRows[r].Offset);
    if (r != Version && At + 1 < Exe.size() &&
        SameCode(Exe[At], Exe[At + 1], FixtureVersionCodes[r]))
      Exe[At] = '#';
  }
  if (Version >= 0 && Version < 7) {
    const FixtureVersionRow &Row = FixtureRows[Version];
    std::string s = FixtureVersionString(Version, SwappedCaseCode);
    // Brings the string to exactly the length read, padding with NUL where it is shorter.
    s.resize(static_cast<size_t>(Row.Length), '\0');
    // Never a NUL right after what is read, so a read past it shows.
    s.push_back('*');
    const int64_t From = Row.Offset - Row.BeginOffset;
    // Bytes past the end are dropped, so a small Size gives a file with part of the string or none
    // of it.
    for (size_t i = 0; i < s.size(); ++i)
      if (From + static_cast<int64_t>(i) < Size)
        Exe[static_cast<size_t>(From) + i] = static_cast<uint8_t>(s[i]);
  }
  return Exe;
}

// The trailer is renewed after the random fill, which would otherwise leave arbitrary bytes in it.
// Size must leave room for those four bytes.
std::vector<uint8_t> BuildSaveFile(uint32_t Seed, int64_t Size) {
  std::vector<uint8_t> Save(static_cast<size_t>(Size));
  FixtureRandom R(Seed * 104729u + 3u);
  R.Fill(Save.data(), Save.size());
  RenewTrailer(Save);
  return Save;
}

// Dir is used as given; only the names below it follow LowerCaseNames. Leaving out the save or the
// JAM files gives an incomplete installation.
void BuildInstallation(const std::string &Dir, const InstallRecipe &Recipe) {
  auto Name = [&](const std::string &s) { return Recipe.LowerCaseNames ? Lower(s) : s; };
  WriteWholeFile(Dir + "/" + Name("GP2.EXE"),
                 BuildGameExe(Recipe.Version, Recipe.Seed, Recipe.ExeSize, Recipe.SwappedCaseCode));
  if (Recipe.Save)
    WriteWholeFile(Dir + "/" + Name("F1GSTATE.SAV"), BuildSaveFile(Recipe.Seed, Recipe.SaveSize));
  if (Recipe.Jams) {
    const std::string Jams = Dir + "/" + Name("GAMEJAMS");
    // Returns false when the folder already exists, so building twice into one Dir throws here,
    // after the executable and any save have been written again.
    if (!std::filesystem::create_directory(FsPath(Jams)))
      throw std::runtime_error("cannot create " + Jams);
    for (int i = 0; i < 19; ++i)
      WriteWholeFile(Jams + "/" + Name(std::string(FixtureJamNames[i]) + ".JAM"),
                     BuildGameJam(i, Recipe.Seed + static_cast<uint32_t>(i)));
  }
}
