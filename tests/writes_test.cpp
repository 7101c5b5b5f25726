// writes_test.cpp - a whole install in which one write, flush or close fails, for each of them in
// turn: a failure, and the game files as before or completely patched, never between
#include <gtest/gtest.h>

#include "carset/checksum.h"
#include "game/patch.h"
#include "host/file.h"
#include "host/path.h"
#include "support/checked_writes.h"
#include "support/convert_scene.h"
#include "support/install_fixture.h"
#include "support/texts.h"

namespace {
struct Install {
  int Data = 0; // the data patch's result
  int Bitmaps = 0;
  std::string Stderr;
};

// The run's data patch, then (with Export) every bitmap, as velmora does them.
Install RunInstall(bool Export) {
  StepRun Step;
  // The copies of the backups are no checked writes; each of the hundreds of runs would make them.
  Step.Options.NoBackup = 1;
  InstallRun &Run = Step.Start("SET.GP2", "gp2");
  testing::internal::CaptureStderr();
  Install Result;
  Result.Data = PatchGameFiles(Run);
  for (int Index = 0; Export && Index < 19; ++Index)
    Result.Bitmaps += ConvertBitmap(Run, Index);
  Result.Stderr = testing::internal::GetCapturedStderr();
  return Result;
}

TEST(CheckedWrites, AnyFailedWriteFlushOrCloseFailsTheInstallAndLeavesNothingHalfDone) {
  ConvertScene S;
  S.CarSet(MakeCarSetRecipe(12, 160));
  S.Converter();
  ResetFakeConverter(""); // no record: hundreds of calls would slow it down
  std::filesystem::create_directory(S.Work / "gp2");
  BuildInstallation(S.Work / "gp2", {.Seed = 12});
  const std::string Exe = S.Work / "gp2/GP2.EXE", Save = S.Work / "gp2/F1GSTATE.SAV";
  const std::vector<uint8_t> ExeBefore = ReadWholeFile(Exe), SaveBefore = ReadWholeFile(Save);
  const std::vector<std::string> Listing = S.Left();

  const int64_t Start = HostCheckedWrites();
  const Install Clean = RunInstall(false);
  const int64_t InData = HostCheckedWrites() - Start;
  StepRun Step;
  Step.Options.NoBackup = 1;
  InstallRun &Run = Step.Start("SET.GP2", "gp2");
  testing::internal::CaptureStderr();
  int Exported = 0;
  for (int Index = 0; Index < 19; ++Index)
    Exported += ConvertBitmap(Run, Index);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(Exported, 19);
  const int64_t Total = HostCheckedWrites() - Start;
  ASSERT_EQ(Clean.Data, 1) << Clean.Stderr;
  const std::vector<uint8_t> ExePatched = ReadWholeFile(Exe), SavePatched = ReadWholeFile(Save);
  ASSERT_NE(ExePatched, ExeBefore);
  ASSERT_NE(SavePatched, SaveBefore);
  WriteWholeFile(Exe, ExeBefore);
  WriteWholeFile(Save, SaveBefore);
  // The fields in runs of nearby bytes, a few writes a file, the two closes and the trailer; a
  // flush and a close per BMP.
  EXPECT_LT(InData, 30);
  EXPECT_EQ(Total - InData, 19 * 2);

  const std::string Game = "Game : " + FixtureVersionString(0) + "\n\n";
  const std::string Failed = " (Input/output error)!\n\n";
  const std::string PutBack = "Data File(s) Put Back as They Were!\n\n";
  for (int64_t K = 1; K <= Total; ++K) {
    SCOPED_TRACE("failing operation " + std::to_string(K) + " of " + std::to_string(Total));
    HostFailCheckedWrite(K);
    // A failure in the data patch leaves the export to run as in the clean install, so the
    // export is run only for the failures after the data patch.
    const Install R = RunInstall(K > InData);
    HostFailCheckedWrite(0);

    const std::vector<uint8_t> ExeAfter = ReadWholeFile(Exe), SaveAfter = ReadWholeFile(Save);
    EXPECT_EQ(IsCheckSum(Save), 1);
    if (K <= InData) {
      EXPECT_EQ(R.Data, 0);
      // The first write fails before anything reached the files: nothing to put back.
      const std::string About = R.Stderr.find("F1GSTATE") != std::string::npos ? Save : Exe;
      EXPECT_EQ(R.Stderr, Game + "Couldn't Write " + HostJoinPath("gp2", HostBaseName(About)) +
                              Failed + (K > 1 ? PutBack : ""));
      EXPECT_TRUE(ExeAfter == ExeBefore) << "GP2.EXE not as before";
      EXPECT_TRUE(SaveAfter == SaveBefore) << "F1GSTATE.SAV not as before";
    } else {
      EXPECT_EQ(R.Data, 1);
      // A temporary BMP that could not be written whole fails its picture.
      EXPECT_EQ(R.Bitmaps, 18) << R.Stderr;
      EXPECT_TRUE(ExeAfter == ExePatched) << "GP2.EXE not completely patched";
      EXPECT_TRUE(SaveAfter == SavePatched) << "F1GSTATE.SAV not completely patched";
    }
    EXPECT_EQ(S.Left(), Listing) << "a temporary file stayed behind";
    // The next failure meets the files as they were before the install.
    if (ExeAfter != ExeBefore) WriteWholeFile(Exe, ExeBefore);
    if (SaveAfter != SaveBefore) WriteWholeFile(Save, SaveBefore);
  }
}
} // namespace
