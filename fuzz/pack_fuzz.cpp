// pack_fuzz.cpp - any folder of a car set's data and pictures through velmora --pack
//
// The folder starts as --extract writes it for one fixture car set. The input's first byte
// chooses what of it stays (bit 0 SOURCE.GP2, bit 1 the pictures) and, in its upper bits, which
// picture the input replaces and under which extension; the bytes up to the first NUL are
// CARSET.TOML, those after it the picture. After each input: either a refusal, with nothing
// written, or a car set that --info reads back, pictures included, whose trailer verifies; and
// with nothing edited, the car set is byte for byte SOURCE.GP2.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "carset/layout.h"
#include "commands/look.h"
#include "driver/longopts.h"
#include "support/carset_fixture.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

void Check(bool Condition) {
  if (!Condition) std::abort();
}

int Run(std::vector<std::string> Args) {
  std::vector<char *> Argv;
  for (std::string &Arg : Args)
    Argv.push_back(Arg.data());
  Argv.push_back(nullptr);
  return RunCommandLine(static_cast<int>(Args.size()), Argv.data());
}

// The extracted folder of one car set, kept in memory.
struct Extracted {
  ScratchDir Dir;
  std::map<std::string, std::vector<uint8_t>> Files;
  std::vector<std::string> Pictures; // their names without the extension, in bitmap order
  Extracted() {
    WriteWholeFile(Dir / "SET.GP2", BuildCarSet(MakeCarSetRecipe(7, 160, true, true)));
    Check(Run({"velmora", "--extract", Dir / "SET.GP2", Dir / "base"}) == 0);
    for (const std::string &Name : ListDir(Dir / "base")) {
      Files[Name] = ReadWholeFile(Dir / ("base/" + Name));
      if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".BMP") == 0)
        Pictures.push_back(Name.substr(0, Name.size() - 4));
    }
    Check(Pictures.size() == BitmapCount && Files.count("CARSET.TOML") &&
          Files.count("SOURCE.GP2"));
    fs::remove(Dir / "SET.GP2");
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static Extracted E;
  if (Size == 0) return 0;
  const uint8_t Flags = Data[0];
  const uint8_t *Begin = Data + 1, *End = Data + Size, *Nul = Begin;
  while (Nul < End && *Nul)
    ++Nul;
  const std::vector<uint8_t> Toml(Begin, Nul);
  const bool HasPicture = Nul < End;
  const std::vector<uint8_t> Picture(HasPicture ? Nul + 1 : End, End);

  const std::string In = E.Dir / "in", Out = E.Dir / "OUT.GP2";
  fs::remove_all(In);
  fs::create_directory(In);
  for (const auto &[Name, Bytes] : E.Files) {
    const bool IsSource = Name == "SOURCE.GP2", IsToml = Name == "CARSET.TOML";
    if ((IsSource && (Flags & 1)) || (!IsSource && !IsToml && (Flags & 2)))
      WriteWholeFile(E.Dir / ("in/" + Name), Bytes);
  }
  WriteWholeFile(E.Dir / "in/CARSET.TOML", Toml);
  if (HasPicture) {
    const std::string &Name = E.Pictures[(Flags >> 3) % BitmapCount];
    WriteWholeFile(E.Dir / ("in/" + Name + ((Flags & 4) ? ".PNG" : ".BMP")), Picture);
  }
  const std::vector<std::string> Before = ListDir(In);

  const int Status = Run({"velmora", "--pack", In, Out});
  Check(Status == 0 || Status == 1);
  Check(ListDir(In) == Before);
  if (Status == 0) {
    Check(ListDir(E.Dir.Path) == std::vector<std::string>({"OUT.GP2", "base", "in"}));
    LookCarSet Set;
    struct : Reporter {
      void Say(const std::string &) override { std::abort(); } // no warning: the trailer is valid
      void Print(const std::string &) override {}
      void Banner() override {}
      void Usage() override {}
    } Silent;
    Check(!ReadLookCarSet(Out, RefuseDamage, 1, &Set, Silent));
    const bool Unedited = (Flags & 3) == 3 && !HasPicture && Toml == E.Files.at("CARSET.TOML");
    if (Unedited) Check(ReadWholeFile(Out) == E.Files.at("SOURCE.GP2"));
    fs::remove(Out);
  } else {
    Check(ListDir(E.Dir.Path) == std::vector<std::string>({"base", "in"}));
  }
  return 0;
}
