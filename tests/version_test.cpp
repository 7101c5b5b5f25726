// version_test.cpp - recognising the language version of GP2.EXE
#include <gtest/gtest.h>

#include "game/version.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/step_run.h"

namespace {
// What one detection gives: the version's index, or -1 when none is recognised, and all it wrote
// to standard error.
struct Detected {
  int Index;
  std::string Err;
};

Detected Detect(const std::string &Path) {
  testing::internal::CaptureStderr();
  StreamReporter Report;
  // The call must finish before the captured text is fetched, as the message is written during it.
  const int Index = GetGameVersion(Path, Report);
  return {Index, testing::internal::GetCapturedStderr()};
}

TEST(GameVersion, AllSevenInEitherCase) {
  ScratchDir Dir;
  const std::string Exe = Dir / "GP2.EXE";
  for (int v = 0; v < 7; ++v) {
    for (bool Swapped : {false, true}) {
      SCOPED_TRACE(std::string(FixtureVersionCodes[v]) + (Swapped ? " other case" : ""));
      WriteWholeFile(Exe, BuildGameExe(v, 40 + v, -1, Swapped));
      const Detected D = Detect(Exe);
      EXPECT_EQ(D.Index, v);
      // The game's own string, whole, its code as it stands in the file.
      EXPECT_EQ(D.Err, "Game : " + FixtureVersionString(v, Swapped) + "\n\n");
    }
  }
}

TEST(GameVersion, UnsupportedMissingAndShort) {
  ScratchDir Dir;
  const std::string Exe = Dir / "GP2.EXE";
  // Nothing has been written to the scratch directory yet, so these two checks have to come before
  // the loop below creates the file.
  EXPECT_EQ(Detect(Exe).Index, -1);
  EXPECT_EQ(Detect(Exe).Err, "Couldn't Open " + Exe + "!\n\n");

  // The two UK sizes differ by one byte: at 5671743 the code lacks its end and the index is -1, at
  // 5671744 it is whole and the index is 0. The FR file ends later within its string, so it is
  // still recognised and only the text present is printed.
  struct Case {
    const char *Name;
    int Version;
    int64_t Size;
    int Expected;
    std::string Err;
  } Cases[] = {
      {"no code anywhere", -1, -1, -1, "Unsupported Game Version!\n\n"},
      {"empty file", -1, 0, -1, "Unsupported Game Version!\n\n"},
      {"UK cut inside its code", VersionUK, 5671743, -1, "Unsupported Game Version!\n\n"},
      {"UK cut after its code", VersionUK, 5671744, 0, "Game : UK\n\n"},
      {"FR cut inside its string", VersionFR, 5675000, 4, "Game : Version fra\n\n"},
  };
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    WriteWholeFile(Exe, BuildGameExe(c.Version, 9, c.Size));
    const Detected D = Detect(Exe);
    EXPECT_EQ(D.Index, c.Expected);
    EXPECT_EQ(D.Err, c.Err);
  }
}

TEST(GameVersion, NulBytes) {
  ScratchDir Dir;
  const std::string Exe = Dir / "GP2.EXE";
  // A NUL inside the version string ends what is printed.
  std::vector<uint8_t> Bytes = BuildGameExe(VersionDE, 3);
  // Index 5 counts from the start of the string, so the five characters before it, Deuts, are what
  // remains to print.
  Bytes[GameVersions[VersionDE].Offset + 5] = 0;
  WriteWholeFile(Exe, Bytes);
  EXPECT_EQ(Detect(Exe).Err, "Game : Deuts\n\n");
  // A NUL in place of a code letter never matches.
  Bytes = BuildGameExe(VersionNE, 3);
  // The file is built anew first, so this NUL in the second byte is the only change.
  Bytes[GameVersions[VersionNE].Offset + 1] = 0;
  WriteWholeFile(Exe, Bytes);
  EXPECT_EQ(Detect(Exe).Index, -1);
}
} // namespace
