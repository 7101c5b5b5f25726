// patch_test.cpp - the data patch on generated installations, compared with whole
// expected files worked out from the layout tables typed in on their own
#include <filesystem>
#include <gtest/gtest.h>

#include "carset/checksum.h"
#include "game/patch.h"
#include "game/version.h"
#include "host/bytes.h"
#include "host/file.h"
#include "host/path.h"
#include "support/carset_fixture.h"
#include "support/expected_image.h"
#include "support/install_fixture.h"
#include "support/random.h"
#include "support/run.h"
#include "support/step_run.h"

namespace {
struct Flags {
  bool Data = true;
  bool Settings = true;
  bool FixGreens = false;
};

struct Outcome {
  int Result;
  std::string Err;
  // What the run learns of the car set's directory once the patch has reached it.
  int HasTyres = 0, HasGameSettings = 0;
};

Outcome Patch(const std::string &CarSet, const std::string &Game, uint16_t Form, Flags F) {
  StepRun Step;
  Step.Options.PatchData = F.Data;
  Step.Options.PatchGameSettings = F.Settings;
  Step.Options.FixGreens = F.FixGreens;
  InstallRun &Run = Step.Start(CarSet, Game, Form);
  testing::internal::CaptureStderr();
  const int Result = PatchGameFiles(Run);
  const std::string Err = testing::internal::GetCapturedStderr();
  const int Known = Run.DirectoryReached;
  return {Result, Err, Known && Step.Set.Directory.HasTyres,
          Known && Step.Set.Directory.HasGameSettings};
}

std::string GameLine(int Version) {
  return "Game : " + FixtureVersionString(Version) + "\n\n";
}

// A scratch installation with its files as built, and a car set beside it.
struct Installed {
  ScratchDir Dir;
  std::string Game, CarSet, ExePath, SavePath;
  std::vector<uint8_t> Exe, Save;

  Installed(const CarSetRecipe &Recipe, InstallRecipe Install = {}) {
    Build(BuildCarSet(Recipe), Install);
  }
  Installed(const std::vector<uint8_t> &CarSetBytes, InstallRecipe Install = {}) {
    Build(CarSetBytes, Install);
  }
  void Build(const std::vector<uint8_t> &CarSetBytes, const InstallRecipe &Install) {
    Game = Dir / "gp2";
    std::filesystem::create_directory(Game);
    InstallRecipe I = Install;
    I.Jams = false;
    BuildInstallation(Game, I);
    ExePath = HostJoinPath(Game, I.LowerCaseNames ? "gp2.exe" : "GP2.EXE");
    SavePath = HostJoinPath(Game, I.LowerCaseNames ? "f1gstate.sav" : "F1GSTATE.SAV");
    Exe = ReadWholeFile(ExePath);
    if (I.Save) Save = ReadWholeFile(SavePath);
    CarSet = Dir / "SET.GP2";
    WriteWholeFile(CarSet, CarSetBytes);
  }
  // Both game files against the expected images of Run (the save file untouched when
  // SaveUntouched).
  void ExpectFiles(const CarSetRecipe &Recipe, const ExpectedRun &Run, bool SaveUntouched) const {
    std::vector<uint8_t> ExpectedExe = Exe;
    ApplyExpectedExe(ExpectedExe, Recipe, Run);
    EXPECT_TRUE(ReadWholeFile(ExePath) == ExpectedExe) << "GP2.EXE differs";
    if (Save.empty()) return;
    std::vector<uint8_t> ExpectedSave = Save;
    if (!SaveUntouched) ApplyExpectedSave(ExpectedSave, Recipe, Run);
    EXPECT_TRUE(ReadWholeFile(SavePath) == ExpectedSave) << "F1GSTATE.SAV differs";
  }
};

// A car set whose data holds the values that catch faults.
CarSetRecipe ExtremeValues(uint32_t Seed) {
  CarSetRecipe Recipe = MakeCarSetRecipe(Seed, 160);
  CarSetData &D = Recipe.Data;
  D.RPower[0] = 0, D.RPower[1] = 32719, D.RPower[2] = 65535;
  D.QPower[3] = 0, D.QPower[4] = 32719, D.QPower[13] = 65535;
  D.NoseCone[0] = 0, D.NoseCone[1] = 7, D.NoseCone[13] = 255;
  D.Cockpit[0] = {216, 217, 255};
  D.Cockpit[1] = {104, 123, 213};
  D.Cockpit[13] = {103, 124, 214};
  D.PitCrew[0] = {194, 200, 213, 214, 215, 216, 217, 255, 104, 107, 108, 123, 103, 124, 193, 0};
  D.PitPos[0] = 255, D.PitPos[13] = 0;
  // Number 0, numbers above 40, and duplicates across first and second cars.
  D.CarNumberB[2] = 0;
  D.CarNumberA[1] = 41, D.CarNumberB[1] = 255;
  D.CarNumberB[5] = 7; // as the first car of slot 3
  D.CarNumberA[9] = 20, D.CarNumberB[12] = 20;
  D.ZeroFlagA.fill(0), D.ZeroFlagB.fill(0), D.TopBitFlagA.fill(0), D.TopBitFlagB.fill(0);
  D.ZeroFlagA[4] = 1, D.TopBitFlagA[4] = 1;   // both: 128
  D.CarNumberA[6] = 12, D.TopBitFlagA[6] = 9; // 140
  D.ZeroFlagB[7] = 200;
  D.TopBitFlagB[13] = 1, D.CarNumberB[13] = 200; // wraps to 72
  // Slots 14 to 19 hold what would show anywhere they landed.
  for (int i = 14; i < 20; ++i) {
    D.CarNumberA[i] = static_cast<uint8_t>(i + 10), D.CarNumberB[i] = 0;
    D.ZeroFlagA[i] = D.TopBitFlagA[i] = D.ZeroFlagB[i] = D.TopBitFlagB[i] = 1;
    D.NoseCone[i] = 0, D.PitPos[i] = 255, D.Cockpit[i] = {255, 255, 255};
  }
  return Recipe;
}

TEST(DataPatch, EveryTargetByteExact) {
  struct Case {
    const char *Name;
    bool FixGreens;
    uint8_t DriverZero;
    // Entries 0, 7, 9, 11, 12, 13, 14 and 10. Each switch goes both ways, and no two
    // switches go the same way in every case, so one read for another shows.
    std::array<int16_t, 8> Switches;
  } Cases[] = {
      {"greens off", false, 0, {0, 0, 7, 1, 0, 0, -1, 0}},
      {"greens on", true, 1, {257, 1, -1, 0, 256, 1, 1, 300}},
      {"other non-zero values", true, 9, {-2, -1, 0, -3, 0, 3, 0, -1}},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    CarSetRecipe Recipe = ExtremeValues(11);
    Recipe.Data.DriverZero = c.DriverZero;
    auto &G = Recipe.GameSettings;
    G[0] = c.Switches[0], G[7] = c.Switches[1], G[9] = c.Switches[2], G[11] = c.Switches[3];
    G[12] = c.Switches[4], G[13] = c.Switches[5], G[14] = c.Switches[6], G[10] = c.Switches[7];
    Installed S(Recipe);
    const Outcome O = Patch(S.CarSet, S.Game, 160, {true, true, c.FixGreens});
    EXPECT_EQ(O.Result, 1);
    EXPECT_EQ(O.Err, GameLine(0));
    S.ExpectFiles(Recipe, {0, true, true, c.FixGreens}, false);
    EXPECT_EQ(IsCheckSum(S.SavePath), 1);
  }
}

// Worked values, spelled out once so the expected image is checked too.
TEST(DataPatch, WorkedValues) {
  CarSetRecipe Recipe = ExtremeValues(12);
  Recipe.GameSettings[9] = -1, Recipe.GameSettings[13] = 3;
  Installed S(Recipe);
  ASSERT_EQ(Patch(S.CarSet, S.Game, 160, {true, true, true}).Result, 1);
  const std::vector<uint8_t> Exe = ReadWholeFile(S.ExePath);
  const std::vector<uint8_t> Save = ReadWholeFile(S.SavePath);
  EXPECT_EQ(GetU16(&Exe[1931284]), 0x8031); // RPower 0
  EXPECT_EQ(GetU16(&Exe[1931286]), 0);      // RPower 32719
  EXPECT_EQ(GetU16(&Exe[1931288]), 32816);  // RPower 65535
  EXPECT_EQ(Exe[1238451], 2);               // nose cone 0: 2, then 0 53 bytes on
  EXPECT_EQ(Exe[1238451 + 53], 0);
  EXPECT_EQ(Exe[1238455], 0); // nose cone 7: 0, then 7
  EXPECT_EQ(Exe[1238455 + 53], 7);
  EXPECT_EQ(Exe[1950230 + 3], 216);  // cockpit 104: fixed to 217, then clamped
  EXPECT_EQ(Exe[1992076 + 0], 214);  // pit crew 194: fixed to 214, not clamped
  EXPECT_EQ(Exe[1992076 + 1], 216);  // pit crew 200: fixed to 220, then clamped
  EXPECT_EQ(Save[14362 + 3], 216);   // the save file's cockpit after the same fix and clamp
  EXPECT_EQ(Exe[1954095], 0);        // PitPos 255
  EXPECT_EQ(Exe[1950190 + 8], 128);  // number with both flags
  EXPECT_EQ(Exe[1950190 + 12], 140); // 12 with the top bit
  EXPECT_EQ(Save[14421], 5);         // car number 0: the byte before the table
  EXPECT_EQ(Save[14421 + 7], 11);    // number 7: the second car of slot 5, written last
  EXPECT_EQ(GetU16(&Exe[1240952 + 2]), 0xFFFF); // damage entry 9 = -1, then its half
  EXPECT_EQ(GetU16(&Exe[1240952 + 4]), 0x7FFF);
  EXPECT_EQ(GetU16(&Exe[1280068]), 1364);
}

TEST(DataPatch, SlotsFourteenToNineteenReachNoFile) {
  CarSetRecipe A = ExtremeValues(13);
  CarSetRecipe B = A;
  FixtureRandom R(99);
  for (int i = 14; i < 20; ++i) {
    CarSetData &D = B.Data;
    R.Fill(D.TeamRecordA[i].data(), 13);
    R.Fill(D.TeamRecordB[i].data(), 13);
    D.RPower[i] = D.QPower[i] = D.Fail[i] = static_cast<uint16_t>(R.Next());
    D.NoseCone[i] = 3, D.PitPos[i] = 17, D.Cockpit[i] = {1, 2, 3};
    R.Fill(D.PitCrew[i].data(), 16);
    D.CarNumberA[i] = 3, D.CarNumberB[i] = 4;
    D.ZeroFlagA[i] = D.TopBitFlagA[i] = D.ZeroFlagB[i] = D.TopBitFlagB[i] = 0;
  }
  Installed SA(A), SB(B);
  ASSERT_EQ(Patch(SA.CarSet, SA.Game, 160, {}).Result, 1);
  ASSERT_EQ(Patch(SB.CarSet, SB.Game, 160, {}).Result, 1);
  EXPECT_TRUE(ReadWholeFile(SA.ExePath) == ReadWholeFile(SB.ExePath));
  EXPECT_TRUE(ReadWholeFile(SA.SavePath) == ReadWholeFile(SB.SavePath));
}

TEST(DataPatch, AllSevenLanguageVersions) {
  const CarSetRecipe Recipe = ExtremeValues(14);
  // What each version's patch changed: offset and new byte.
  std::vector<std::vector<std::pair<size_t, uint8_t>>> Writes(7);
  for (int v = 0; v < 7; ++v) {
    SCOPED_TRACE(FixtureVersionCodes[v]);
    InstallRecipe Install;
    Install.Version = v;
    Install.Seed = 7;
    Installed S(Recipe, Install);
    const Outcome O = Patch(S.CarSet, S.Game, 160, {});
    EXPECT_EQ(O.Result, 1);
    EXPECT_EQ(O.Err, GameLine(v));
    S.ExpectFiles(Recipe, {v, true, true, false}, false);
    const std::vector<uint8_t> After = ReadWholeFile(S.ExePath);
    const std::vector<uint8_t> Targets = ExpectedExeTargets(v, After.size());
    for (size_t k = 0; k < After.size(); ++k)
      if (After[k] != S.Exe[k]) Writes[v].push_back({k, After[k]});
    for (const auto &[At, Byte] : Writes[v])
      if (!Targets[At]) ADD_FAILURE() << "GP2.EXE written outside the targets at " << At;
    const std::vector<uint8_t> Save = ReadWholeFile(S.SavePath);
    const std::vector<uint8_t> SaveTargets = ExpectedSaveTargets(Save.size());
    for (size_t k = 0; k < Save.size(); ++k)
      if (Save[k] != S.Save[k] && !SaveTargets[k])
        ADD_FAILURE() << "F1GSTATE.SAV written outside the targets at " << k;
  }
  EXPECT_TRUE(Writes[0] == Writes[5]) << "UK and US";
  EXPECT_TRUE(Writes[3] == Writes[4]) << "NE and FR";
  EXPECT_FALSE(Writes[0] == Writes[3]);
}

TEST(DataPatch, SecondRunLeavesTheFilesAsTheFirst) {
  const CarSetRecipe Recipe = ExtremeValues(15);
  Installed S(Recipe);
  ASSERT_EQ(Patch(S.CarSet, S.Game, 160, {true, true, true}).Result, 1);
  const std::vector<uint8_t> Exe = ReadWholeFile(S.ExePath), Save = ReadWholeFile(S.SavePath);
  ASSERT_EQ(Patch(S.CarSet, S.Game, 160, {true, true, true}).Result, 1);
  EXPECT_TRUE(ReadWholeFile(S.ExePath) == Exe);
  EXPECT_TRUE(ReadWholeFile(S.SavePath) == Save);
}

TEST(DataPatch, DataAndSettingsSwitchedApart) {
  struct Case {
    const char *Name;
    uint16_t Form = 160;
    bool Block = true;    // the car set holds a settings block
    bool Tyres = true;    // the car set holds tyres
    bool Data = true;     // asked for
    bool Settings = true; // asked for
  } Cases[] = {
      {.Name = "data off, settings on", .Data = false},
      {.Name = "settings off, data on", .Settings = false},
      {.Name = "v120, settings only", .Form = 120, .Block = false, .Tyres = false, .Data = false},
      {.Name = "v120, data and settings", .Form = 120, .Block = false},
      {.Name = "no settings block, settings on", .Block = false, .Tyres = false},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    CarSetRecipe Recipe = ExtremeValues(16);
    Recipe.Form = c.Form, Recipe.Settings = c.Block, Recipe.Tyres = c.Tyres;
    Installed S(Recipe);
    const Outcome O = Patch(S.CarSet, S.Game, c.Form, {c.Data, c.Settings, false});
    EXPECT_EQ(O.Result, 1);
    EXPECT_EQ(O.Err, GameLine(0));
    S.ExpectFiles(Recipe, {0, c.Data, c.Settings, false}, false);
    EXPECT_EQ(O.HasGameSettings != 0, c.Block);
    EXPECT_EQ(O.HasTyres != 0, c.Tyres);
  }
}

TEST(DataPatch, NeitherDataNorSettingsOnlyReadsTheDirectory) {
  for (uint16_t Form : {120, 160}) {
    SCOPED_TRACE(Form);
    const CarSetRecipe Recipe = MakeCarSetRecipe(17, Form, true, true);
    Installed S(Recipe);
    const Outcome O = Patch(S.CarSet, S.Game, Form, {false, false, false});
    EXPECT_EQ(O.Result, 1);
    EXPECT_EQ(O.Err, "");
    EXPECT_NE(O.HasTyres, 0);
    EXPECT_EQ(O.HasGameSettings != 0, Form == 160);
    EXPECT_TRUE(ReadWholeFile(S.ExePath) == S.Exe);
    EXPECT_TRUE(ReadWholeFile(S.SavePath) == S.Save);
  }
}

TEST(DataPatch, SaveFileStates) {
  enum State { Missing, BadTrailer, TooShort, JustLongEnough, ReadOnly, LowerCaseNames };
  struct Case {
    const char *Name;
    State What;
    bool Patched;
  } Cases[] = {
      {"missing", Missing, false},
      {"invalid trailer", BadTrailer, false},
      {"one byte too short", TooShort, false},
      {"just long enough", JustLongEnough, true},
      {"read-only", ReadOnly, true},
      {"names in lower case", LowerCaseNames, true},
  };
  const CarSetRecipe Recipe = ExtremeValues(18);
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    InstallRecipe Install;
    Install.Save = c.What != Missing;
    Install.LowerCaseNames = c.What == LowerCaseNames;
    // The last byte the patch writes is team record B of slot 13, at 15863.
    if (c.What == TooShort) Install.SaveSize = 15863 + 4;
    if (c.What == JustLongEnough) Install.SaveSize = 15864 + 4;
    Installed S(Recipe, Install);
    if (c.What == BadTrailer) {
      S.Save.back() ^= 1;
      WriteWholeFile(S.SavePath, S.Save);
    }
    if (c.What == ReadOnly) SetMode(S.SavePath, 0444);

    const Outcome O = Patch(S.CarSet, S.Game, 160, {});
    EXPECT_EQ(O.Result, 1);
    EXPECT_EQ(O.Err, GameLine(0) + (c.Patched ? "" : "Couldn't Open " + S.SavePath + "!\n\n"));
    S.ExpectFiles(Recipe, {}, !c.Patched);
    if (c.What == Missing) {
      EXPECT_FALSE(HostExists(S.SavePath));
    }
    if (c.Patched) {
      EXPECT_EQ(IsCheckSum(S.SavePath), 1);
    }
    if (c.What == ReadOnly) {
      EXPECT_TRUE(ModeOf(S.SavePath) & 0200);
    }
  }
}

// A version 160 car set whose directory field at At is changed to Offset, trailer renewed.
std::vector<uint8_t> WithDirectoryOffset(const CarSetRecipe &Recipe, size_t At, int64_t Offset) {
  std::vector<uint8_t> Bytes = BuildCarSet(Recipe);
  const int64_t Value = Offset < 0 ? static_cast<int64_t>(Bytes.size()) - 4 + Offset : Offset;
  PutU32(&Bytes[At], static_cast<uint32_t>(Value));
  RenewTrailer(Bytes);
  return Bytes;
}

TEST(DataPatch, CarSetDataOutsideItsCoveredBytes) {
  const CarSetRecipe Recipe = ExtremeValues(19);
  // A version 120 car set that claims the tyres it lacks: its data area lies past its end.
  std::vector<uint8_t> ClaimsTyres = BuildCarSet(MakeCarSetRecipe(19, 120, false));
  ClaimsTyres[5] = 1;
  RenewTrailer(ClaimsTyres);
  // A version 160 head that ends before its directory.
  std::vector<uint8_t> NoDirectory = {'Q', 'U', 'I', 'L', 'L', 'O', 'N', 0xA0, 0, 0, 0, 0, 0};
  RenewTrailer(NoDirectory);
  const Flags NoSettings{true, false, false}, NoData{false, true, false};
  // The directory's fields for the data area and the settings block.
  const auto DataAt = [&](int64_t Offset) { return WithDirectoryOffset(Recipe, 85, Offset); };
  const auto SettingsAt = [&](int64_t Offset) { return WithDirectoryOffset(Recipe, 90, Offset); };
  enum Expect {
    Damaged,     // nothing written, the save file's trailer not renewed
    Patched,     // read from wherever the directory points
    AsTheCarSet, // the car set's own data and settings, so the expected images apply
  };
  struct Case {
    const char *Name;
    std::vector<uint8_t> Set;
    uint16_t Form = 160;
    Flags F = {};
    Expect Then;
  } Cases[] = {
      // Offsets below 0 count back from the trailer.
      {.Name = "data area past the end", .Set = DataAt(5'000'000), .Then = Damaged},
      {.Name = "data area into the trailer", .Set = DataAt(-2380), .Then = Damaged},
      {.Name = "data area before the file", .Set = DataAt(0x80000000), .Then = Damaged},
      {.Name = "settings block into the trailer", .Set = SettingsAt(-65), .Then = Damaged},
      {.Name = "version 120 claiming tyres", .Set = ClaimsTyres, .Form = 120, .Then = Damaged},
      {.Name = "head without a directory", .Set = NoDirectory, .Then = Damaged},
      {.Name = "data up to the trailer", .Set = DataAt(-2381), .F = NoSettings, .Then = Patched},
      {.Name = "settings up to the trailer", .Set = SettingsAt(-66), .F = NoData, .Then = Patched},
      {.Name = "bad settings unasked",
       .Set = SettingsAt(-65),
       .F = NoSettings,
       .Then = AsTheCarSet},
      {.Name = "bad data area unasked", .Set = DataAt(-2380), .F = NoData, .Then = AsTheCarSet},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    Installed S(c.Set);
    const Outcome O = Patch(S.CarSet, S.Game, c.Form, c.F);
    const bool Fails = c.Then == Damaged;
    EXPECT_EQ(O.Result, Fails ? 0 : 1);
    EXPECT_EQ(O.Err, GameLine(0) + (c.Then == Damaged ? S.CarSet + " - File is Damaged!\n" : ""));
    if (Fails) {
      EXPECT_TRUE(ReadWholeFile(S.ExePath) == S.Exe);
      EXPECT_TRUE(ReadWholeFile(S.SavePath) == S.Save);
    }
    if (c.Then == AsTheCarSet) S.ExpectFiles(Recipe, {0, c.F.Data, c.F.Settings, false}, false);
  }
}

} // namespace
