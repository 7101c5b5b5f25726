// capture_test.cpp - the game read back into a car set: the inverse of each step of the data
// patch, the pictures, the refusals, and the round trip through the real install
#include <gtest/gtest.h>

#include <filesystem>

#include "carset/carset.h"
#include "carset/layout.h"
#include "carset/text.h"
#include "commands/capture.h"
#include "game/capture.h"
#include "game/offsets.h"
#include "game/patch.h"
#include "game/values.h"
#include "game/writes.h"
#include "host/bytes.h"
#include "support/backup_scene.h"
#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/jam_fixture.h"
#include "support/run.h"

namespace {
namespace fs = std::filesystem;

// The fixture's settings run from -100 to 499; a pit speed the editor's entries reach.
CarSetRecipe Recipe(uint32_t Seed) {
  // The seed settles the whole recipe, so a test can build the same car set again. Seed 71 gives
  // pit speed 71, and 205 would give 5.
  CarSetRecipe R = MakeCarSetRecipe(Seed, 160);
  R.GameSettings[SettingPitSpeed] = static_cast<int16_t>(Seed % 200);
  return R;
}

// Goes through the real car set format: the recipe is written as bytes, read back, and the values
// are taken from where the directory places them. The settings are copied only when the directory
// says the set has them.
CarSetValues ValuesOf(const CarSetRecipe &R) {
  CarSet Set;
  EXPECT_EQ(CarSetFromBytes("SET.GP2", BuildCarSet(R), &Set), CarSetReadOk);
  CarSetValues Values;
  Values.DriverZero = *CarSetBytesAt(Set, LocateDriverZero(Set.Directory));
  std::copy_n(CarSetBytesAt(Set, LocateDataSections(Set.Directory)), DataSectionsLength,
              Values.Sections.begin());
  Values.HasGameSettings = Set.Directory.HasGameSettings;
  if (Values.HasGameSettings)
    std::copy_n(CarSetBytesAt(Set, LocateGameSettings(Set.Directory)), GameSettingsLength,
                Values.Settings.begin());
  return Values;
}

// Drops all output. The tests that run a capture inside this process look at its result, not at
// its text.
struct QuietReport : Reporter {
  void Say(const std::string &) override {}
  void Print(const std::string &) override {}
  void Banner() override {}
  void Usage() override {}
};

// The contents of GP2.EXE and F1GSTATE.SAV held in memory, so the data tests can install and
// capture without touching a disk.
struct GameData {
  std::vector<uint8_t> Exe, Save;
};

GameData Pristine(int Version, uint32_t Seed) {
  return {BuildGameExe(Version, Seed), BuildSaveFile(Seed)};
}

// Each write names a place in the game file and a run of Count bytes starting at At in the shared
// Bytes. They are applied in order and never make the file longer, so every offset must already
// lie inside it.
void Apply(const GameFile &Writes, std::vector<uint8_t> &Bytes) {
  for (const GameFile::Write &W : Writes.Writes)
    std::copy_n(Writes.Bytes.begin() + static_cast<std::ptrdiff_t>(W.At), W.Count,
                Bytes.begin() + W.Offset);
}

// The game files as the install's data and settings patch leaves them.
GameData Installed(int16_t Version, GameData Game, const CarSetValues &Values) {
  // Game is taken by value, so callers can install into the same starting bytes more than once.
  // The patch steps only gather writes in Exe and Save; the game bytes change when Apply runs.
  GameFile Exe, Save;
  const PatchContext Context{&Exe, &Save, Values.Sections.data(), Version, 0};
  const uint8_t Zero = DriverZeroByte(Values.DriverZero);
  GameWriteAt(Exe, EXEDZero[Version], &Zero, 1);
  PatchTeamData(Context);
  PatchDriverData(Context);
  // Without settings in the car set neither file's settings are touched, which the tests of
  // unmatched settings rely on.
  if (Values.HasGameSettings) {
    HandleGameSettings(Exe, Version, Values.Settings.data(), 1);
    HandleGameSettings(Save, Version, Values.Settings.data(), 0);
  }
  Apply(Exe, Game.Exe);
  Apply(Save, Game.Save);
  // Must come after the writes are applied, because the checksum trailer has to match the patched
  // save file.
  RenewTrailer(Game.Save);
  return Game;
}

// One line for each unmatched field, file first, in the order the capture reports them. The tests
// compare whole lists, so that order counts.
std::vector<std::string> Named(const CapturedData &C) {
  std::vector<std::string> Lines;
  for (const UnmatchedField &F : C.Unmatched)
    Lines.push_back(F.File + " " + F.What);
  return Lines;
}

// Installed, captured, the capture installed into the game as it was: the same bytes, nothing
// named. Car numbers are the step with a choice to make: the save file's table tells which.
TEST(CaptureData, InstallingTheCaptureWritesWhatTheGameHolds) {
  struct Case {
    const char *Name;
    void (*Edit)(CarSetData &);
    bool Save = true;
  };
  // The edits work on car set data, but the test compares game bytes. Different car sets can write
  // the same game: a cockpit colour of 255 or 217 is clamped, so the capture need not give back
  // the number that went in.
  const Case Cases[] = {
      {"numbers and flags from the seed", [](CarSetData &) {}},
      {"no flags",
       [](CarSetData &D) {
         D.ZeroFlagA.fill(0), D.ZeroFlagB.fill(0), D.TopBitFlagA.fill(0), D.TopBitFlagB.fill(0);
       }},
      {"a zeroed number and one under its top bit",
       [](CarSetData &D) {
         // Clearing the A flags first leaves slots 3 and 5 as the only A cars with a flag. The B
         // flags stay as the seed made them.
         D.ZeroFlagA.fill(0), D.TopBitFlagA.fill(0);
         D.ZeroFlagA[3] = 1, D.TopBitFlagA[5] = 1, D.CarNumberA[5] = 12;
       }},
      {"both flags on one car", [](CarSetData &D) { D.ZeroFlagB[2] = D.TopBitFlagB[2] = 1; }},
      {"car number 0, in the byte before the table", [](CarSetData &D) { D.CarNumberB[4] = 0; }},
      {"car number 0 of driver slot 0", [](CarSetData &D) { D.CarNumberA[0] = 0; }},
      {"numbers past the table",
       [](CarSetData &D) {
         D.CarNumberA[1] = 55, D.CarNumberB[6] = 200, D.ZeroFlagB[6] = 1, D.ZeroFlagA[1] = 0;
       }},
      {"two cars with one number", [](CarSetData &D) { D.CarNumberA[2] = D.CarNumberB[9] = 7; }},
      {"colours above 216 clamped",
       [](CarSetData &D) {
         D.Cockpit[1] = {255, 217, 3};
       }},
      {"powers at both ends", [](CarSetData &D) { D.RPower[0] = 0, D.QPower[1] = 32719; }},
      {"no save file", [](CarSetData &) {}, false},
  };
  for (int Version = 0; Version < VersionCount; ++Version)
    for (const Case &C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + ", version " + FixtureVersionCodes[Version]);
      CarSetRecipe R = Recipe(40 + static_cast<uint32_t>(Version));
      C.Edit(R.Data);
      const int16_t V = static_cast<int16_t>(Version);
      const GameData Before = Pristine(Version, 3);
      const GameData After = Installed(V, Before, ValuesOf(R));
      // A null save file means the capture has GP2.EXE alone to go by. The save file is then left
      // out of the comparison below as well.
      const CapturedData Captured = CaptureGameData(V, After.Exe, C.Save ? &After.Save : nullptr);
      EXPECT_EQ(Named(Captured), std::vector<std::string>{});
      EXPECT_TRUE(Captured.Values.HasGameSettings);
      // Installs into the game as it was before, not into After. Anything the capture missed would
      // already be in place there, and the comparison could not show it.
      const GameData Again = Installed(V, Before, Captured.Values);
      EXPECT_TRUE(Again.Exe == After.Exe);
      if (C.Save) {
        EXPECT_TRUE(Again.Save == After.Save);
      }
      // The car set has team records beyond the teams of the game. The game holds nothing for
      // them, so the capture must leave them 0.
      for (int i = GameTeams; i < 20; ++i)
        EXPECT_EQ(*DataEntry(Captured.Values.Sections.data(), TeamRecordA, i), 0) << i;
    }
}

// A field whose bytes no car set value writes is named with them; a setting among them leaves
// the settings out, the data stays.
TEST(CaptureData, BytesNoCarSetValueWritesAreNamed) {
  constexpr int16_t V = VersionFR;
  struct Case {
    const char *Name;
    void (*Patch)(GameData &);
    std::vector<std::string> Named;
    std::string Line = ""; // of the first named field, when given
  };
  // Each patch spoils one field of a game that otherwise matches. The expected lines show bytes in
  // file order, so pit speed 0x03CC reads CC 03. Several patches flip a bit instead of storing a
  // fixed value, which makes sure that the byte differs from whatever the seed put there.
  const Case Cases[] = {
      {"pit speed between two entries",
       [](GameData &G) { PutU16(&G.Exe[EXEPitSpeed], 0x03CC); },
       {"GP2.EXE PitSpeed"},
       "PitSpeed: GP2.EXE holds CC 03, which no car set value writes"},
      {"random power half a call",
       [](GameData &G) { G.Exe[EXERandomPower + 4] = 0x90; },
       {"GP2.EXE RandomPower"}},
      {"one of the two records jumps",
       [](GameData &G) { G.Exe[EXERecordsB] = 0x90, G.Exe[EXERecordsB + 1] = 0x5C; },
       {"GP2.EXE Records"}},
      {"a damage half that is not the half",
       [](GameData &G) { G.Exe[EXEDamage + 4] ^= 1; },
       {"GP2.EXE DamageSecond"}},
      {"the two lap tables apart",
       [](GameData &G) { G.Exe[EXEMaxLaps[V] + MaxLapsSecondCopy + 2 * MaxLapsSecondStride] ^= 1; },
       {"GP2.EXE MaxLaps3"},
       "MaxLaps3: GP2.EXE holds "},
      {"a fuel jump that is neither",
       [](GameData &G) { G.Exe[EXECCsFuel] = 0x75; },
       {"GP2.EXE CCsFuel"}},
      {"a driver-zero byte of neither kind",
       [](GameData &G) { G.Exe[EXEDZero[V]] = 0x3A; },
       {"GP2.EXE DriverZero"},
       "DriverZero: GP2.EXE holds 3A, which no car set value writes"},
      {"a nose cone pair that does not match",
       [](GameData &G) { G.Exe[EXENoseCone + 4 * 2] = G.Exe[EXENoseCone + 4 * 2] ? 0 : 2; },
       {"GP2.EXE Team slot 2 (BENETTON) NoseCone"}},
      {"a cockpit colour above 216",
       [](GameData &G) { G.Exe[EXECockpit[V] + 3 * 13 + 1] = 230; },
       // The save file's, clamped, would be GP2.EXE's.
       {"GP2.EXE Team slot 13 (PACIFIC) Cockpit", "F1GSTATE.SAV Team slot 13 (PACIFIC) Cockpit"}},
      {"a pit crew colour above 216",
       [](GameData &G) { G.Exe[EXEPitCrew[V] + 15] = 255; },
       {"GP2.EXE Team slot 0 (WILLIAMS) PitCrew"}},
      {"a GP2.EXE car-number table not cleared",
       [](GameData &G) { G.Exe[EXENumber[V] + NumberBlockTable + 39] = 9; },
       {"GP2.EXE CarNumberTable"}},
      {"a save file whose team name is not GP2.EXE's",
       [](GameData &G) { G.Save[SAVNumber + NumberBlockTeamA + 13 * 4] ^= 0x20; },
       {"F1GSTATE.SAV Team slot 4 (FOOTWORK) TeamName"}},
      {"a save file's driver record not GP2.EXE's",
       [](GameData &G) { G.Save[SAVDrivers + 24 * 39] ^= 1; },
       {"F1GSTATE.SAV Driver slot 39 Name"}},
      {"a save file's car-number table no numbers make",
       [](GameData &G) { G.Save[SAVNumber + NumberBlockTable + 39] = 77; },
       {"F1GSTATE.SAV CarNumberTable"}},
  };
  CarSetRecipe R = Recipe(71);
  // Fixes the cockpit colours that the clamping case depends on. It sets the second one to 230 in
  // GP2.EXE, which clamps to 216, while the save file still holds 2, so both files are named. A
  // colour from the seed could have been 216 by chance.
  R.Data.Cockpit[13] = {1, 2, 3};
  // Installing first makes every field one that a car set can write, so a name in the result comes
  // from the case's patch and not from the fixture's random bytes.
  const GameData Game = Installed(V, Pristine(V, 9), ValuesOf(R));
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    GameData Patched = Game;
    C.Patch(Patched);
    const CapturedData Captured = CaptureGameData(V, Patched.Exe, &Patched.Save);
    EXPECT_EQ(Named(Captured), C.Named);
    if (!C.Line.empty() && !Captured.Unmatched.empty()) {
      EXPECT_EQ(UnmatchedLine(Captured.Unmatched[0]).substr(0, C.Line.size()), C.Line);
    }
    // Looking at the first field is enough, as no case here names a setting together with data.
    const bool Setting = !Captured.Unmatched.empty() && Captured.Unmatched[0].Setting;
    EXPECT_EQ(Captured.Values.HasGameSettings, !Setting);
    // Installing it leaves the settings as they are.
    if (Setting) {
      // The data written again equals what is there, and the settings are skipped, so even the
      // spoiled setting must survive the install.
      EXPECT_TRUE(Installed(V, Patched, Captured.Values).Exe == Patched.Exe);
    }
  }
}

// The whole tree under Root: every entry by its path, a regular file with its bytes.
std::map<std::string, std::vector<uint8_t>> Tree(const std::string &Root) {
  // Folders and links are recorded with no bytes, so one that appears or vanishes still shows in a
  // comparison. The link check is needed because is_regular_file follows links and would have the
  // target read.
  std::map<std::string, std::vector<uint8_t>> Entries;
  for (const auto &Entry : fs::recursive_directory_iterator(FsPath(Root)))
    Entries[Utf8Of(Entry.path())] = Entry.is_regular_file() && !Entry.is_symlink()
                                        ? ReadWholeFile(Utf8Of(Entry.path()))
                                        : std::vector<uint8_t>{};
  return Entries;
}

// The game's version string as the capture shows it: code page 850 (437 for its letters) as
// UTF-8.
std::string Utf8Version(int Version) {
  const std::string Bytes = FixtureVersionString(Version);
  return Cp437ToUtf8(reinterpret_cast<const uint8_t *>(Bytes.data()), Bytes.size());
}

// A working folder with a game, an untouched copy of it and the converter program. A test installs
// into GP2, captures it, and installs the capture into TWIN, which must then match GP2.
struct CaptureScene {
  ScratchDir Work;
  explicit CaptureScene(int Version, uint32_t Seed) {
    fs::create_directory(Work / "GP2");
    InstallRecipe Install;
    Install.Version = Version;
    Install.Seed = Seed;
    BuildInstallation(Work / "GP2", Install);
    // Copied before anything is installed. TWIN has to start out equal to GP2, or the comparisons
    // at the end of the tests would mean nothing.
    fs::copy(FsPath(Work / "GP2"), FsPath(Work / "TWIN"), fs::copy_options::recursive);
    fs::copy_file(GP2JAM_BIN, Work / (OnWindows ? "GP2JAM.EXE" : "GP2JAM"));
  }
  // Runs with the working folder as the current one, so arguments can be short relative names and
  // the messages that repeat them can be compared word for word.
  RunResult Velmora(const std::vector<std::string> &Args) const {
    return RunProgram(VELMORA_BIN, Args, Work.Path);
  }
};

// Install a car set; capture the game; the capture into a twin of the game as it was gives the
// captured game, byte for byte, and into the captured game changes nothing.
TEST(Capture, TheRoundTripInEachLanguageVersion) {
  for (int Version = 0; Version < VersionCount; ++Version) {
    SCOPED_TRACE(FixtureVersionCodes[Version]);
    CaptureScene S(Version, 20 + static_cast<uint32_t>(Version));
    WriteWholeFile(S.Work / "SET.GP2", BuildCarSet(Recipe(60 + static_cast<uint32_t>(Version))));
    ASSERT_EQ(S.Velmora({"--quiet", "SET.GP2", "GP2"}).Status, 0);
    // Taken after the install and before the capture, so a difference found later is the capture's
    // doing.
    const auto Game = Tree(S.Work / "GP2");

    const RunResult Captured = S.Velmora({"--capture", "GP2", "CAP.GP2"});
    EXPECT_EQ(Captured.Status, 0);
    EXPECT_EQ(Captured.Stderr,
              "CAP.GP2 - Car set written: version 160, with tyres, with game settings; captured "
              "from GP2 (" +
                  Utf8Version(Version) + ").\n");
    EXPECT_TRUE(Tree(S.Work / "GP2") == Game) << "the capture wrote into the game";

    EXPECT_EQ(S.Velmora({"--quiet", "CAP.GP2", "TWIN"}).Status, 0);
    EXPECT_TRUE(GameFilesIn(S.Work / "TWIN") == GameFilesIn(S.Work / "GP2"));
    // Run without --quiet, because the line that says nothing changed is what this step looks for.
    const RunResult Again = S.Velmora({"CAP.GP2", "GP2"});
    EXPECT_EQ(Again.Status, 0);
    EXPECT_NE(Again.Stderr.find("Nothing changed: GP2 already holds this car set.\n"),
              std::string::npos)
        << Again.Stderr;
  }
}

// A save file the install leaves alone (none, or one whose trailer does not verify) is left out
// of the capture too, and said; the round trip holds as before.
TEST(Capture, ASaveFileTheInstallLeavesAloneIsLeftOut) {
  struct Case {
    const char *Name;
    void (*Spoil)(const std::string &Game);
    std::string Line;
  };
  const Case Cases[] = {
      {"no save file", [](const std::string &Game) { fs::remove(FsPath(Game + "/F1GSTATE.SAV")); },
       NativePath("GP2/F1GSTATE.SAV") +
           " - Not there: an install leaves it as it is, and the capture reads GP2.EXE alone\n"},
      {"a save file whose trailer does not verify",
       [](const std::string &Game) {
         std::vector<uint8_t> Save = ReadWholeFile(Game + "/F1GSTATE.SAV");
         // Flips one bit in the last byte, which belongs to the trailer, so it is sure to differ
         // from the right value.
         Save.back() ^= 1;
         WriteWholeFile(Game + "/F1GSTATE.SAV", Save);
       },
       NativePath("GP2/F1GSTATE.SAV") + " - Its checksum trailer does not match, or it is short: "
                                        "an install leaves it as it is, and the capture reads "
                                        "GP2.EXE alone\n"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    CaptureScene S(VersionIT, 44);
    // Both games are spoiled alike and before the install. With a good save file left in TWIN, the
    // last comparison would fail for a reason that has nothing to do with the capture.
    C.Spoil(S.Work / "GP2");
    C.Spoil(S.Work / "TWIN");
    WriteWholeFile(S.Work / "SET.GP2", BuildCarSet(Recipe(45)));
    ASSERT_EQ(S.Velmora({"--quiet", "SET.GP2", "GP2"}).Status, 0);
    const RunResult Captured = S.Velmora({"--capture", "GP2", "CAP.GP2"});
    EXPECT_EQ(Captured.Status, 0);
    // Only the start is compared, since the line about the written car set follows it.
    EXPECT_EQ(Captured.Stderr.substr(0, C.Line.size()), C.Line);
    EXPECT_EQ(Captured.Stderr.find("which no car set value writes"), std::string::npos);
    ASSERT_EQ(S.Velmora({"--quiet", "CAP.GP2", "TWIN"}).Status, 0);
    EXPECT_TRUE(GameFilesIn(S.Work / "TWIN") == GameFilesIn(S.Work / "GP2"));
  }
}

// A game before any install: installed into a twin of itself, its capture gives back every byte
// the install writes, except in the fields it named, and leaves the settings it named alone.
TEST(Capture, AGameBeforeAnyInstallComesBackOrIsNamed) {
  CaptureScene S(VersionUK, 33);
  // Settings that a car set writes, so that only the data and pictures are named.
  {
    std::vector<uint8_t> Exe = ReadWholeFile(S.Work / "GP2/GP2.EXE");
    // Installs into a copy just to obtain setting bytes that a car set can write. The loop below
    // takes those over into Exe place by place; the data of Settled is not used, and neither is
    // its save file.
    const GameData Settled = Installed(VersionUK, {Exe, BuildSaveFile(1)}, ValuesOf(Recipe(5)));
    for (int n = 0; n < GameSettingCount; ++n) {
      if (n == SettingSaveFileByte) continue;
      // A setting can sit at more than one place in GP2.EXE. All of them are copied, because
      // copies that disagree would make the setting unmatched.
      const SettingPlaces Places = ExeSettingPlaces(VersionUK, n);
      for (int p = 0; p < Places.Count; ++p)
        std::copy_n(Settled.Exe.begin() + Places.At[p].Offset, Places.At[p].Count,
                    Exe.begin() + Places.At[p].Offset);
    }
    WriteWholeFile(S.Work / "GP2/GP2.EXE", Exe);
    // TWIN gets the same bytes, so the two games are still equal when the capture starts.
    WriteWholeFile(S.Work / "TWIN/GP2.EXE", Exe);
  }
  const auto Before = GameFilesIn(S.Work / "GP2");
  CaptureResult Result;
  {
    QuietReport Report;
    CaptureRequest Request;
    Request.Game = S.Work / "GP2";
    // This call hands the car set back as bytes and is given no output path, so the test writes
    // CAP.GP2 itself.
    Result = CaptureCarSet(Request, Report);
  }
  // Unmatched fields are no refusal: the capture succeeds and lists them beside the car set.
  ASSERT_EQ(Result.Done.Status, 0);
  EXPECT_TRUE(Result.HasGameSettings);
  EXPECT_EQ(Result.UnmatchedJams.size(), 19u) << "the fixture's tables are in no order";
  WriteWholeFile(S.Work / "CAP.GP2", Result.Bytes);
  ASSERT_EQ(S.Velmora({"--quiet", "CAP.GP2", "TWIN"}).Status, 0);
  const auto After = GameFilesIn(S.Work / "TWIN");
  ASSERT_EQ(After.size(), Before.size());
  // The pictures are left out of the byte comparison. Their tables are in no order, while the
  // converter writes them sorted, so they cannot come back byte for byte.
  for (const char *File : {"GP2.EXE", "F1GSTATE.SAV"}) {
    SCOPED_TRACE(File);
    const std::vector<uint8_t> &Was = Before.at(File), &Now = After.at(File);
    ASSERT_EQ(Was.size(), Now.size());
    const bool Save = std::string(File) == "F1GSTATE.SAV";
    for (size_t At = 0; At < Was.size(); ++At) {
      // The last four bytes of the save file are its trailer, which the install computes anew, so
      // they may differ without being named. Adding 4 to At instead of taking it from the size
      // avoids wrapping below zero.
      if (Was[At] == Now[At] || (Save && At + 4 >= Was.size())) continue;
      const bool InNamed = std::any_of(
          Result.Unmatched.begin(), Result.Unmatched.end(), [&](const UnmatchedField &F) {
            if (F.File != File) return false;
            // A span covers Offset up to but not including Offset + Count: one at 100 with 4 bytes
            // holds 100 to 103.
            for (const auto &[Offset, Count] : F.Spans)
              if (static_cast<int64_t>(At) >= Offset && static_cast<int64_t>(At) < Offset + Count)
                return true;
            return false;
          });
      EXPECT_TRUE(InNamed) << "byte " << At << " changed, and no named field holds it";
      // Stops at the first byte that no field explains, so that one wrong area does not report
      // thousands of failures.
      if (!InNamed) break;
    }
  }
}
} // namespace

// Each refusal is a line naming the file and the reason, status 1, no output made, the game and
// the working folder as they were.
TEST(Capture, Refusals) {
  struct Case {
    const char *Name;
    HostErrorKind Kind; // of the capture's refusal, as the Studio reads it
    void (*Setup)(const std::string &Work);
    std::vector<std::string> Args;
    std::string Stderr;
    bool PosixOnly = false;
    bool Prefix = false; // Stderr is how it begins
  };
  // Most cases pin the whole text. The damaged JAM sets Prefix, since its line goes on with the
  // reader's own reason in brackets. The lower-case velmora.bak shows that the folder is
  // recognised whatever the case of its letters.
  const Case Cases[] = {
      {"no GP2.EXE",
       HostErrorKind::NotFound,
       [](const std::string &W) { fs::remove(FsPath(W + "/GP2/GP2.EXE")); },
       {"GP2", "OUT.GP2"},
       "Couldn't Open " + NativePath("GP2/GP2.EXE") + "!\n\n"},
      {"a folder that is no game",
       HostErrorKind::NotFound,
       [](const std::string &W) { fs::create_directory(W + "/NOGAME"); },
       {"NOGAME", "OUT.GP2"},
       "Couldn't Open " + NativePath("NOGAME/GP2.EXE") + "!\n\n"},
      {"GP2.EXE a folder",
       HostErrorKind::NotRegular,
       [](const std::string &W) {
         fs::remove(FsPath(W + "/GP2/GP2.EXE"));
         fs::create_directory(W + "/GP2/GP2.EXE");
       },
       {"GP2", "OUT.GP2"},
       "Couldn't Open " + NativePath("GP2/GP2.EXE") + "!\n\n"},
      {"an unknown version",
       HostErrorKind::Damaged,
       [](const std::string &W) { WriteWholeFile(W + "/GP2/GP2.EXE", BuildGameExe(-1, 4)); },
       {"GP2", "OUT.GP2"},
       NativePath("GP2/GP2.EXE") + " - Unsupported Game Version!\n"},
      {"two JAMs missing, each named",
       HostErrorKind::NotFound,
       [](const std::string &W) {
         // Both missing files must be reported in one run, so the check may not stop at the first.
         fs::remove(FsPath(W + "/GP2/GAMEJAMS/LOTUS.JAM"));
         fs::remove(FsPath(W + "/GP2/GAMEJAMS/B2RTR.JAM"));
       },
       {"GP2", "OUT.GP2"},
       "Couldn't Open " + NativePath("GP2/GAMEJAMS/LOTUS.JAM") + "!\n\nCouldn't Open " +
           NativePath("GP2/GAMEJAMS/B2RTR.JAM") + "!\n\n"},
      {"a JAM the converter's reader refuses",
       HostErrorKind::Damaged,
       [](const std::string &W) {
         WriteWholeFile(W + "/GP2/GAMEJAMS/LOTUS.JAM", std::vector<uint8_t>(5000, 0x41));
       },
       {"GP2", "OUT.GP2"},
       NativePath("GP2/GAMEJAMS/LOTUS.JAM") + " - damaged or not a JAM file (",
       false,
       true},
      {"a JAM of another picture",
       HostErrorKind::Damaged,
       [](const std::string &W) {
         // A sound JAM with the wrong number of rows. It gets past the reader, so the refusal has
         // to come from comparing 180 rows with the 164 expected.
         WriteWholeFile(W + "/GP2/GAMEJAMS/LOTUS.JAM",
                        ReadWholeFile(W + "/GP2/GAMEJAMS/HELMETS1.JAM"));
       },
       {"GP2", "OUT.GP2"},
       NativePath("GP2/GAMEJAMS/LOTUS.JAM") +
           " - Its canvas has 180 rows, where the car set's picture has 164\n"},
      {"an output that exists",
       HostErrorKind::Exists,
       [](const std::string &W) {
         WriteWholeFile(W + "/OUT.GP2", {1, 2});
       },
       {"GP2", "OUT.GP2"},
       "OUT.GP2 - Exists (--force replaces it); nothing was written.\n"},
      {"an output that is a link, even with --force",
       HostErrorKind::Link,
       [](const std::string &W) {
         // The target is an ordinary file that --force could replace, so the refusal must be about
         // the link itself.
         WriteWholeFile(W + "/THERE.GP2", {1, 2});
         fs::create_symlink("THERE.GP2", FsPath(W + "/OUT.GP2"));
       },
       {"GP2", "OUT.GP2", "--force"},
       "OUT.GP2 - It is a symbolic link, and only a regular file is ever replaced; nothing was "
       "written.\n",
       true},
      {"an output that is a folder",
       HostErrorKind::NotRegular,
       [](const std::string &W) { fs::create_directory(W + "/OUT.GP2"); },
       {"GP2", "OUT.GP2"},
       "OUT.GP2 is a folder: velmora --capture takes a file there, <Car Set>.\nUsage: velmora "
       "--capture <GP2 directory> <Car Set> [--force]\n"},
      {"an output that is a device",
       HostErrorKind::NotRegular,
       [](const std::string &) {},
       {"GP2", "/dev/null", "--force"},
       "/dev/null - It is a device, and only a regular file is ever replaced; nothing was "
       "written.\n",
       true},
      {"an output inside the game directory",
       HostErrorKind::Outside,
       [](const std::string &) {},
       {"GP2", NativePath("GP2/OUT.GP2")},
       NativePath("GP2/OUT.GP2") +
           " - It lies inside the game directory GP2, which a capture only reads; nothing was "
           "written.\n"},
      {"a game file as the output",
       HostErrorKind::Outside,
       [](const std::string &) {},
       {"GP2", NativePath("GP2/GAMEJAMS/LOTUS.JAM"), "--force"},
       NativePath("GP2/GAMEJAMS/LOTUS.JAM") +
           " - It lies inside the game directory GP2, which a capture only reads; nothing was "
           "written.\n"},
      {"the game directory reached through a link",
       HostErrorKind::Outside,
       [](const std::string &W) { fs::create_directory_symlink("GP2", FsPath(W + "/LINK")); },
       {"GP2", "LINK/OUT.GP2"},
       "LINK/OUT.GP2 - It lies inside the game directory GP2, which a capture only reads; nothing "
       "was written.\n",
       true},
      {"an output inside a VELMORA.BAK",
       HostErrorKind::Outside,
       [](const std::string &W) { fs::create_directories(FsPath(W + "/OTHER/velmora.bak/RUNS")); },
       {"GP2", NativePath("OTHER/velmora.bak/RUNS/OUT.GP2")},
       NativePath("OTHER/velmora.bak/RUNS/OUT.GP2") +
           " - It lies inside VELMORA.BAK, which holds velmora's backups; nothing was written.\n"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.PosixOnly && OnWindows) continue; // links and devices as outputs are POSIX cases
    CaptureScene S(VersionUK, 8);
    C.Setup(S.Work.Path);
    // Taken after Setup, so what the case prepared counts as the starting state and only later
    // changes show.
    const auto Before = Tree(S.Work.Path);
    std::vector<std::string> Args = {"--capture"};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const RunResult R = S.Velmora(Args);
    EXPECT_EQ(R.Status, 1);
    if (C.Prefix)
      EXPECT_EQ(R.Stderr.substr(0, C.Stderr.size()), C.Stderr) << R.Stderr;
    else
      EXPECT_EQ(R.Stderr, C.Stderr);
    EXPECT_TRUE(Tree(S.Work.Path) == Before) << "something was written";

    // The same, called in this process.
    QuietReport Report;
    CaptureRequest Request;
    // This process does not run in the working folder, so relative names are joined to it here. An
    // absolute output such as /dev/null is used as it stands.
    Request.Game = S.Work / C.Args[0];
    Request.Out = C.Args[1][0] == '/' ? C.Args[1] : S.Work / C.Args[1];
    // A third argument, where a case has one, is --force, so counting them is enough. A case with
    // some other option would need a real test here.
    Request.Force = C.Args.size() > 2;
    // Uses the same folder as the program's run above. That works because the first refusal has
    // been checked to leave everything as it was.
    const CaptureResult Result = Capture(Request, Report);
    EXPECT_EQ(Result.Done.Status, 1);
    EXPECT_EQ(Result.Done.Refusal.Kind, C.Kind);
    EXPECT_TRUE(Result.Done.Files.empty());
    EXPECT_TRUE(Tree(S.Work.Path) == Before) << "something was written";
  }
}

// --force replaces a car set that is there, a regular file, with the capture; without it the
// same output is refused (the table above).
TEST(Capture, ForceReplacesAnExistingFile) {
  CaptureScene S(VersionDE, 51);
  // Three bytes are no car set, so reading a valid one from this path afterwards shows that the
  // contents were replaced.
  WriteWholeFile(S.Work / "OUT.GP2", {1, 2, 3});
  const RunResult R = S.Velmora({"--capture", "GP2", "OUT.GP2", "--force"});
  EXPECT_EQ(R.Status, 0) << R.Stderr;
  CarSet Set;
  ASSERT_EQ(ReadCarSet(S.Work / "OUT.GP2", &Set), CarSetReadOk);
  EXPECT_EQ(Set.Form, 160);
  EXPECT_TRUE(Set.TrailerValid);
  EXPECT_TRUE(Set.Directory.HasTyres);
  // Lists the whole working folder, so a temporary file or a copy of the replaced one left behind
  // would fail the test.
  EXPECT_EQ(
      ListDir(S.Work.Path),
      (std::vector<std::string>{"GP2", OnWindows ? "GP2JAM.EXE" : "GP2JAM", "OUT.GP2", "TWIN"}));
}
