// run_faults_test.cpp - one thing wrong at a time, through velmora with gp2jam as converter
//
// For each of the car set, GP2.EXE, F1GSTATE.SAV, a JAM file and the converter: missing,
// unreadable, read-only, truncated and of the wrong kind. Each case checks the exit status, the
// program's messages, that no temporary file is left and which files changed.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/jam_fixture.h"
#include "support/run.h"
#include "support/texts.h"

namespace {
namespace fs = std::filesystem;

const std::string Set = "SET.GP2";
const std::string Exe = "GP2/GP2.EXE";
const std::string Save = "GP2/F1GSTATE.SAV";
const std::string Williams = "GP2/GAMEJAMS/WILLIAMS.JAM";
const std::string Converter = "GP2JAM";

// Every file under the working directory with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string &Root) {
  std::map<std::string, std::vector<uint8_t>> Files;
  for (const auto &Entry : fs::recursive_directory_iterator(Root))
    if (Entry.is_regular_file())
      Files[fs::relative(Entry.path(), Root).generic_string()] =
          ReadWholeFile(Entry.path().string());
  return Files;
}

void Truncate(const std::string &Path, int64_t Length) {
  std::vector<uint8_t> Bytes = ReadWholeFile(Path);
  Bytes.resize(static_cast<size_t>(Length));
  WriteWholeFile(Path, Bytes);
}

enum Changes { NothingChanged, DataOnly, AllButWilliams, Everything, DataAndJamsButSave };

struct FaultCase {
  std::string Name;
  std::function<void(const ScratchDir &)> Break;
  bool AsUser; // run as an unprivileged user (the file is unreadable to it)
  int Status;
  std::vector<std::string> Messages; // each must appear in standard error
  Changes Changed;
  std::string Unchanged; // a file that must keep its bytes, when not implied by Changed
};

void RunCase(const FaultCase &c) {
  SCOPED_TRACE(c.Name);
  ScratchDir Dir;
  fs::create_directory(Dir / "GP2");
  InstallRecipe Install;
  Install.Seed = 8;
  BuildInstallation(Dir / "GP2", Install);
  WriteWholeFile(Dir / Set, BuildCarSet(MakeCarSetRecipe(8, 160)));
  fs::copy_file(GP2JAM_BIN, Dir / Converter);
  int User = -1;
  if (c.AsUser && OnWindows) {
    std::printf("note: case \"%s\" not run: Windows has no user to switch to here\n",
                c.Name.c_str());
    return;
  }
  c.Break(Dir);
  if (c.AsUser) {
    User = UnprivilegedUser();
    if (User < 0) {
      GTEST_SKIP() << "needs root to switch to an unprivileged user";
    }
  }
  const std::map<std::string, std::vector<uint8_t>> Before = Snapshot(Dir.Path);
  const std::vector<std::string> Listing = ListDir(Dir.Path);

  const RunResult R = RunProgram(VELMORA_BIN, {Set, "GP2"}, Dir.Path, User);
  if (c.AsUser && (R.Status == 125 || R.Status == 127)) {
    GTEST_SKIP() << "cannot run as an unprivileged user here";
  }

  EXPECT_EQ(R.Status, c.Status) << R.Stderr;
  for (const std::string &Message : c.Messages)
    EXPECT_NE(R.Stderr.find(Message), std::string::npos) << "missing: " << Message << "\n"
                                                         << R.Stderr;
  const std::string Verdict = c.Status == 0 ? SuccessVerdict : FailureVerdict;
  if (c.Changed != NothingChanged) {
    EXPECT_NE(R.Stderr.find(BannerText + Verdict), std::string::npos) << R.Stderr;
  }
  EXPECT_EQ(ListDir(Dir.Path), Listing) << "a temporary file stayed behind";

  for (const auto &[Path, Bytes] : Snapshot(Dir.Path)) {
    SCOPED_TRACE(Path);
    ASSERT_TRUE(Before.count(Path));
    EXPECT_EQ(Bytes.size(), Before.at(Path).size());
    const bool IsData = Path == Exe || Path == Save;
    const bool IsJam = Path.find("GAMEJAMS") != std::string::npos;
    bool MayChange = false;
    switch (c.Changed) {
    case NothingChanged:
      break;
    case DataOnly:
      MayChange = IsData;
      break;
    case AllButWilliams:
      MayChange = (IsData || IsJam) && Path != Williams;
      break;
    case Everything:
      MayChange = IsData || IsJam;
      break;
    case DataAndJamsButSave:
      MayChange = (IsData || IsJam) && Path != Save;
      break;
    }
    if (!MayChange || Path == c.Unchanged)
      EXPECT_TRUE(Bytes == Before.at(Path)) << "changed";
    else
      EXPECT_FALSE(Bytes == Before.at(Path)) << "not patched";
  }
}

const std::string CarSetError = "Error Reading Car Set File!\n\n";
const std::string Damaged = "SET.GP2 - File is Damaged!\n";
const std::string NotSupported = "SET.GP2 - Not a supported Quillon Car Set!\n";

TEST(FaultMatrix, CarSet) {
  const FaultCase Cases[] = {
      {"missing",
       [](const ScratchDir &D) { fs::remove(D / Set); },
       false,
       1,
       {"SET.GP2 - File Not Found!\n" + CarSetError},
       NothingChanged,
       ""},
      {"unreadable",
       [](const ScratchDir &D) { MakeUnreadableToUser(D.Path, Set, UnprivilegedUser()); },
       true,
       1,
       {"SET.GP2 - File Not Found!\n" + CarSetError},
       NothingChanged,
       ""},
      {"read-only",
       [](const ScratchDir &D) { SetMode(D / Set, 0444); },
       false,
       0,
       {},
       Everything,
       ""},
      {"truncated to 3 bytes",
       [](const ScratchDir &D) { Truncate(D / Set, 3); },
       false,
       1,
       {NotSupported, CarSetError},
       NothingChanged,
       ""},
      {"truncated inside its directory",
       [](const ScratchDir &D) { Truncate(D / Set, 80); },
       false,
       1,
       {Damaged, CarSetError},
       NothingChanged,
       ""},
      {"truncated inside a bitmap",
       [](const ScratchDir &D) { Truncate(D / Set, 400000); },
       false,
       1,
       {Damaged, CarSetError},
       NothingChanged,
       ""},
      {"one byte short",
       [](const ScratchDir &D) { Truncate(D / Set, fs::file_size(D / Set) - 1); },
       false,
       1,
       {Damaged, CarSetError},
       NothingChanged,
       ""},
      {"wrong kind",
       [](const ScratchDir &D) { WriteWholeFile(D / Set, ReadWholeFile(D / Save)); },
       false,
       1,
       {NotSupported, CarSetError},
       NothingChanged,
       ""},
  };
  for (const FaultCase &c : Cases)
    RunCase(c);
}

TEST(FaultMatrix, GameExecutable) {
  const std::string Unsupported = "Unsupported Game Version!\n\n" + UsageText;
  const FaultCase Cases[] = {
      {"missing",
       [](const ScratchDir &D) { fs::remove(D / Exe); },
       false,
       1,
       {"Couldn't Open " + NativePath(Exe) + "!\n\n" + UsageText},
       NothingChanged,
       ""},
      {"unreadable",
       [](const ScratchDir &D) { MakeUnreadableToUser(D.Path, Exe, UnprivilegedUser()); },
       true,
       1,
       {"Couldn't Open " + NativePath(Exe) + "!\n\n" + UsageText},
       NothingChanged,
       ""},
      {"read-only",
       [](const ScratchDir &D) { SetMode(D / Exe, 0444); },
       false,
       0,
       {},
       Everything,
       ""},
      {"empty",
       [](const ScratchDir &D) { Truncate(D / Exe, 0); },
       false,
       1,
       {Unsupported},
       NothingChanged,
       ""},
      {"truncated after the data",
       [](const ScratchDir &D) { Truncate(D / Exe, 2'000'000); },
       false,
       1,
       {Unsupported},
       NothingChanged,
       ""},
      {"truncated inside the code",
       [](const ScratchDir &D) { Truncate(D / Exe, 5671743); },
       false,
       1,
       {Unsupported},
       NothingChanged,
       ""},
      {"wrong version",
       [](const ScratchDir &D) { WriteWholeFile(D / Exe, BuildGameExe(-1, 8)); },
       false,
       1,
       {Unsupported},
       NothingChanged,
       ""},
  };
  for (const FaultCase &c : Cases)
    RunCase(c);
}

TEST(FaultMatrix, SaveFile) {
  const std::string CouldntOpen = "Couldn't Open " + NativePath(Save) + "!\n\n";
  const FaultCase Cases[] = {
      {"missing",
       [](const ScratchDir &D) { fs::remove(D / Save); },
       false,
       0,
       {CouldntOpen},
       Everything,
       ""},
      {"unreadable",
       [](const ScratchDir &D) { MakeUnreadableToUser(D.Path, Save, UnprivilegedUser()); },
       true,
       0,
       {CouldntOpen},
       DataAndJamsButSave,
       ""},
      {"read-only",
       [](const ScratchDir &D) { SetMode(D / Save, 0444); },
       false,
       0,
       {},
       Everything,
       ""},
      {"empty",
       [](const ScratchDir &D) { Truncate(D / Save, 0); },
       false,
       0,
       {CouldntOpen},
       DataAndJamsButSave,
       ""},
      {"truncated",
       [](const ScratchDir &D) { Truncate(D / Save, 15000); },
       false,
       0,
       {CouldntOpen},
       DataAndJamsButSave,
       ""},
      {"one byte short",
       [](const ScratchDir &D) { Truncate(D / Save, FixtureSaveSize - 1); },
       false,
       0,
       {CouldntOpen},
       DataAndJamsButSave,
       ""},
      {"too short for the patch",
       [](const ScratchDir &D) { WriteWholeFile(D / Save, BuildSaveFile(8, 15000)); },
       false,
       0,
       {CouldntOpen},
       DataAndJamsButSave,
       ""},
  };
  for (const FaultCase &c : Cases)
    RunCase(c);
}

TEST(FaultMatrix, JamFile) {
  const std::string Failed = "Error Patching WILLIAMS.JAM!\n\n";
  const FaultCase Cases[] = {
      {"missing",
       [](const ScratchDir &D) { fs::remove(D / Williams); },
       false,
       1,
       {"Couldn't Open WILLIAMS.JAM!\n\n", "TYRRELL.JAM Patched!\n\n"},
       AllButWilliams,
       ""},
      {"unreadable",
       [](const ScratchDir &D) { MakeUnreadableToUser(D.Path, Williams, UnprivilegedUser()); },
       true,
       1,
       {Failed, "TYRRELL.JAM Patched!\n\n"},
       AllButWilliams,
       ""},
      {"read-only",
       [](const ScratchDir &D) { SetMode(D / Williams, 0444); },
       false,
       0,
       {"WILLIAMS.JAM Patched!\n\n"},
       Everything,
       ""},
      {"empty",
       [](const ScratchDir &D) { Truncate(D / Williams, 0); },
       false,
       1,
       {Failed},
       AllButWilliams,
       ""},
      {"truncated",
       [](const ScratchDir &D) { Truncate(D / Williams, 1000); },
       false,
       1,
       {Failed},
       AllButWilliams,
       ""},
      {"one byte short",
       [](const ScratchDir &D) { Truncate(D / Williams, fs::file_size(D / Williams) - 1); },
       false,
       1,
       {Failed},
       AllButWilliams,
       ""},
      {"wrong kind",
       [](const ScratchDir &D) { WriteWholeFile(D / Williams, BuildGameJam(14, 3)); },
       false,
       1,
       {Failed},
       AllButWilliams,
       ""},
  };
  for (const FaultCase &c : Cases)
    RunCase(c);
}

TEST(FaultMatrix, Converter) {
  const std::vector<std::string> Failed = {"Error Patching WILLIAMS.JAM!\n\n",
                                           "Error Patching B2RTR.JAM!\n\n"};
  const FaultCase Cases[] = {
      {"missing", [](const ScratchDir &D) { fs::remove(D / Converter); }, false, 1, Failed,
       DataOnly, ""},
      {"not runnable", [](const ScratchDir &D) { MakeNotRunnable(D / Converter); }, false, 1,
       Failed, DataOnly, ""},
      {"unreadable",
       [](const ScratchDir &D) { MakeUnreadableToUser(D.Path, Converter, UnprivilegedUser()); },
       true, 1, Failed, DataOnly, ""},
      {"truncated", [](const ScratchDir &D) { Truncate(D / Converter, 1000); }, false, 1, Failed,
       DataOnly, ""},
      {"not a program",
       [](const ScratchDir &D) {
         WriteWholeFile(D / Converter, {'h', 'e', 'l', 'l', 'o', '\n'});
         SetMode(D / Converter, 0755);
       },
       false, 1, Failed, DataOnly, ""},
      {"killed by a signal",
       [](const ScratchDir &D) {
         // Over the file, so it keeps its mode.
         WriteWholeFile(D / Converter, ReadWholeFile(TOOL_fake_gp2jam));
         SetEnv("FAKE_GP2JAM_SIGNAL", "11");
       },
       false, 1, Failed, DataOnly, ""},
  };
  for (const FaultCase &c : Cases)
    RunCase(c);
  UnsetEnv("FAKE_GP2JAM_SIGNAL");
}
} // namespace
