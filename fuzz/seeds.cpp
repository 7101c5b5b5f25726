// seeds.cpp - seed corpora for the fuzz targets, from the fixture builders
//
// fuzz_seeds <directory> writes <directory>/carset (car sets of both forms, with and without
// tyres and settings, sections in several orders) and <directory>/gp2jam (JAM and BMP pairs of
// the game's shapes, in the fuzz target's input form) and <directory>/picture (pictures of every
// kind the import takes, a few rows high, behind the byte of rows) and <directory>/pack (what
// stays of an extracted folder, then its CARSET.TOML, as the pack target reads them) and
// <directory>/restore (backup folders: a whole one, and ones whose paths climb out).
#include <cstdio>
#include <filesystem>
#include <string>

#include "converter/gp2jam.h"
#include "driver/longopts.h"
#include "host/hash.h"
#include "support/carset_fixture.h"
#include "support/jam_fixture.h"
#include "support/picture_fixture.h"
#include "support/run.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <directory>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path Out = argv[1];
  fs::create_directories(Out / "carset");
  fs::create_directories(Out / "gp2jam");
  fs::create_directories(Out / "picture");

  int Count = 0;
  for (uint16_t Form : {120, 160})
    for (bool Tyres : {false, true})
      for (bool Settings : {false, true}) {
        if (Form == 120 && Settings) continue;
        CarSetRecipe Recipe = MakeCarSetRecipe(100 + Count, Form, Tyres, Settings);
        if (Count % 2) Recipe.Order = {FixData, FixSettings, FixHelmet, FixCars, FixTyres};
        WriteWholeFile((Out / "carset" / ("set" + std::to_string(Count++))).string(),
                       BuildCarSet(Recipe));
      }

  for (int Index : {0, 14, 15, 16, 18}) {
    const std::vector<uint8_t> Jam = BuildGameJam(Index, 7);
    // The artwork of another JAM of the same shape: a BMP whose colours fit.
    std::vector<uint8_t> Bmp;
    std::string Reason;
    if (!ConvertJamIntoBmp(BuildGameJam(Index, 8), Bmp, Reason)) {
      std::fprintf(stderr, "fuzz_seeds: %s\n", Reason.c_str());
      return 1;
    }
    std::vector<uint8_t> Input = {static_cast<uint8_t>(Jam.size()),
                                  static_cast<uint8_t>(Jam.size() >> 8),
                                  static_cast<uint8_t>(Jam.size() >> 16), 0};
    Input.insert(Input.end(), Jam.begin(), Jam.end());
    Input.insert(Input.end(), Bmp.begin(), Bmp.end());
    WriteWholeFile((Out / "gp2jam" / ("pair" + std::to_string(Index))).string(), Input);
  }
  // Pictures: palette colours and some off them, three rows high.
  FixtureRandom Random(9);
  std::vector<uint8_t> Indexes(256 * 3);
  for (uint8_t &Index : Indexes)
    Index = Random.Byte();
  Rgb Colours = ColoursOf(Indexes);
  for (size_t i = 0; i < Colours.size(); i += 3)
    Colours[i] ^= 0x030507;
  const Rgb Table(Colours.begin(), Colours.begin() + 256);
  const std::vector<std::vector<uint8_t>> Pictures = {
      BuildBmp(256, 3, Indexes),
      BuildBmp(256, -3, Indexes, 5),
      BuildBmpWithTable(256, 3, Indexes, Table),
      BuildTruecolourBmp(256, 3, Colours, 24),
      BuildTruecolourBmp(256, -3, Colours, 32),
      BuildPng(256, 3, Colours, 1),
      BuildPng(256, 3, Colours, 3),
      BuildPng(256, 3, Colours, 4, 1),
  };
  for (size_t k = 0; k < Pictures.size(); ++k) {
    std::vector<uint8_t> Input = {3};
    Input.insert(Input.end(), Pictures[k].begin(), Pictures[k].end());
    WriteWholeFile((Out / "picture" / ("picture" + std::to_string(k))).string(), Input);
  }
  // Pack: the folder of one car set, whole, without its pictures and without SOURCE.GP2.
  fs::create_directories(Out / "pack");
  ScratchDir Work;
  WriteWholeFile(Work / "SET.GP2", BuildCarSet(MakeCarSetRecipe(7, 160, true, true)));
  std::string Program = "velmora", Command = "--extract", Set = Work / "SET.GP2",
              Folder = Work / "base";
  char *Argv[] = {Program.data(), Command.data(), Set.data(), Folder.data(), nullptr};
  if (RunCommandLine(4, Argv) != 0) return 1;
  const std::vector<uint8_t> Toml = ReadWholeFile(Work / "base/CARSET.TOML");
  for (uint8_t Keep : {3, 2, 1}) {
    std::vector<uint8_t> Input = {Keep};
    Input.insert(Input.end(), Toml.begin(), Toml.end());
    WriteWholeFile((Out / "pack" / ("folder" + std::to_string(Keep))).string(), Input);
  }
  // Restore: a manifest, then pairs of a copy's name and its bytes, NUL between them.
  fs::create_directories(Out / "restore");
  struct Kept {
    const char *Path, *Copy, *Bytes;
  };
  const std::vector<std::vector<Kept>> Backups = {
      {{"GP2.EXE", "GP2.EXE", "old exe"},
       {"F1GSTATE.SAV", "F1GSTATE.SAV", "old save"},
       {"GAMEJAMS/WILLIAMS.JAM", "GAMEJAMS/WILLIAMS.JAM", "old jam"}},
      {{"GP2.EXE", "GP2.EXE", "old exe"}, {"../OUTSIDE.TXT", "../OUTSIDE.TXT", "not mine"}},
      {{"GAMEJAMS/../../OTHER/GP2.EXE", "../OTHER/GP2.EXE", "not theirs"}},
      {{"GP2.EXE", "@GP2.EXE", "mine"}},
  };
  for (size_t b = 0; b < Backups.size(); ++b) {
    std::string Text = "VELMORA backup: size, SHA-256, path in the game directory\n", Files;
    for (const Kept &K : Backups[b]) {
      const std::string Bytes = K.Bytes;
      WriteWholeFile(Work / "copy", std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
      std::string Hash, Why;
      int64_t Size = 0;
      if (!HostHashFile(Work / "copy", Hash, Size, Why)) return 1;
      Text += std::to_string(Size) + " " + Hash + " " + K.Path + "\n";
      Files += std::string(1, '\0') + K.Copy + std::string(1, '\0') + Bytes;
    }
    const std::string Input = Text + Files;
    WriteWholeFile((Out / "restore" / ("backup" + std::to_string(b))).string(),
                   std::vector<uint8_t>(Input.begin(), Input.end()));
  }
  // The Studio: requests to each route, with the token its target serves under.
  fs::create_directories(Out / "studio");
  const std::string Auth = "Host: 127.0.0.1:8123\r\nAuthorization: Bearer "
                           "0123456789abcdef0123456789abcdef\r\n";
  const std::string Check = "{\"path\":\"SET.GP2\",\"edits\":{\"Teams[1].CarNumberA\":300}}";
  const std::string Requests[] = {
      "GET /api/library HTTP/1.1\r\n" + Auth + "\r\n",
      "GET /api/carset?path=SET.GP2 HTTP/1.1\r\n" + Auth + "\r\n",
      "GET /api/carset/picture?path=SET.GP2&index=3&fix=1 HTTP/1.1\r\n" + Auth + "\r\n",
      "GET /?token=0123456789abcdef0123456789abcdef HTTP/1.1\r\nHost: localhost:8123\r\n\r\n",
      "POST /api/carset/check HTTP/1.1\r\n" + Auth +
          "Content-Length: " + std::to_string(Check.size()) + "\r\n\r\n" + Check,
      "POST /api/install HTTP/1.1\r\n" + Auth +
          "Origin: http://127.0.0.1:8123\r\nContent-Length: 2\r\n\r\n{}",
  };
  int Request = 0;
  for (const std::string &Text : Requests)
    WriteWholeFile((Out / "studio" / ("request" + std::to_string(Request++))).string(),
                   std::vector<uint8_t>(Text.begin(), Text.end()));
  // Run records: a patched GP2.EXE and a JAM replaced whole, and one that climbs out.
  const std::string Exe = "exe", Jam = "old jam", Save = "sav";
  const auto State = [](const std::string &Bytes) {
    return std::to_string(Bytes.size()) + " " +
           HostHash128(reinterpret_cast<const uint8_t *>(Bytes.data()), Bytes.size());
  };
  const std::string Records[] = {
      "VELMORA run record: a line per file changed, then its undo\ncar set: SET.GP2\ntime: "
      "2026-01-01 00:00:00 UTC\noptions: -F\npatched " +
          State(Exe) + " " + State("eXe") + " GP2.EXE\nbytes 1 78\nwhole " + State(Jam) + " " +
          State("new jam") + " GAMEJAMS/WILLIAMS.JAM\n" + std::string(1, '\0') +
          "GAMEJAMS/WILLIAMS.JAM" + std::string(1, '\0') + Jam,
      "VELMORA run record: a line per file changed, then its undo\ncar set: A\\x0aB\ntime: "
      "x\noptions: \nwhole " +
          State(Save) + " - - ../F1GSTATE.SAV\n" + std::string(1, '\0') + "@F1GSTATE.SAV" +
          std::string(1, '\0') + Save,
  };
  for (size_t r = 0; r < std::size(Records); ++r)
    WriteWholeFile((Out / "restore" / ("record" + std::to_string(r))).string(),
                   std::vector<uint8_t>(Records[r].begin(), Records[r].end()));
  std::printf("seeds written to %s\n", Out.c_str());
  return 0;
}
