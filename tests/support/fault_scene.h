// fault_scene.h - test support: one thing wrong at a time, then a whole run of velmora with
// gp2jam as its converter, checked for its status, messages, leftovers and changed files
#pragma once

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "support/carset_fixture.h"
#include "support/install_fixture.h"
#include "support/run.h"
#include "support/texts.h"

// The files of the scene, relative to its working directory.
inline const std::string FaultSet = "SET.GP2";
inline const std::string FaultExe = "GP2/GP2.EXE";
inline const std::string FaultSave = "GP2/F1GSTATE.SAV";
inline const std::string FaultWilliams = "GP2/GAMEJAMS/WILLIAMS.JAM";
inline const std::string FaultConverter = "GP2JAM";

// What is done to the scene before the run.
using Breakage = std::function<void(const ScratchDir &)>;

inline Breakage Removed(const std::string &Path) {
  return [=](const ScratchDir &D) { std::filesystem::remove(D / Path); };
}
inline Breakage ReadOnly(const std::string &Path) {
  return [=](const ScratchDir &D) { SetMode(D / Path, 0444); };
}
// Cut to Length bytes; a negative Length cuts that many bytes off the end.
inline Breakage CutTo(const std::string &Path, int64_t Length) {
  return [=](const ScratchDir &D) {
    std::vector<uint8_t> Bytes = ReadWholeFile(D / Path);
    Bytes.resize(
        static_cast<size_t>(Length < 0 ? static_cast<int64_t>(Bytes.size()) + Length : Length));
    WriteWholeFile(D / Path, Bytes);
  };
}
// Rewritten in place, so that the file keeps its mode.
inline Breakage Holding(const std::string &Path, const std::vector<uint8_t> &Bytes) {
  return [=](const ScratchDir &D) { WriteWholeFile(D / Path, Bytes); };
}
inline Breakage HoldingCopyOf(const std::string &Path, const std::string &Other) {
  return [=](const ScratchDir &D) { WriteWholeFile(D / Path, ReadWholeFile(D / Other)); };
}

// Which game files the run may change; every one it may change it must change.
enum Changes { NothingChanged, DataOnly, AllButWilliams, Everything, DataAndJamsButSave };

struct FaultOutcome {
  int Status = 1;
  std::vector<std::string> Messages = {}; // each must appear in standard error
  Changes Changed = NothingChanged;
};

struct FaultCase {
  const char *Name;
  Breakage Break;
  FaultOutcome Then;
};

// Every file under Root with its bytes.
inline std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string &Root) {
  std::map<std::string, std::vector<uint8_t>> Files;
  for (const auto &Entry : std::filesystem::recursive_directory_iterator(Root))
    // The backups the run keeps of what it changes are not the game's files.
    if (Entry.is_regular_file() && std::filesystem::relative(Entry.path(), Root)
                                           .generic_string()
                                           .rfind("GP2/VELMORA.BAK/", 0) != 0)
      Files[std::filesystem::relative(Entry.path(), Root).generic_string()] =
          ReadWholeFile(Entry.path().string());
  return Files;
}

// Runs the case, as User when that is not -1.
inline void RunFaultCase(const FaultCase &c, int User = -1) {
  namespace fs = std::filesystem;
  SCOPED_TRACE(c.Name);
  const FaultOutcome &Then = c.Then;
  ScratchDir Dir;
  fs::create_directory(Dir / "GP2");
  InstallRecipe Install;
  Install.Seed = 8;
  BuildInstallation(Dir / "GP2", Install);
  WriteWholeFile(Dir / FaultSet, BuildCarSet(MakeCarSetRecipe(8, 160)));
  fs::copy_file(GP2JAM_BIN, Dir / FaultConverter);
  c.Break(Dir);
  const std::map<std::string, std::vector<uint8_t>> Before = Snapshot(Dir.Path);
  const std::vector<std::string> Listing = ListDir(Dir.Path);

  const RunResult R = RunProgram(VELMORA_BIN, {FaultSet, "GP2"}, Dir.Path, User);
  EXPECT_EQ(R.Status, Then.Status) << R.Stderr;
  for (const std::string &Message : Then.Messages)
    EXPECT_NE(R.Stderr.find(Message), std::string::npos) << "missing: " << Message << "\n"
                                                         << R.Stderr;
  const std::string Verdict = Then.Status == 0 ? SuccessVerdict : FailureVerdict;
  if (Then.Changed != NothingChanged) {
    EXPECT_NE(R.Stderr.find(BannerText + Verdict), std::string::npos) << R.Stderr;
  }
  EXPECT_EQ(ListDir(Dir.Path), Listing) << "a temporary file stayed behind";

  for (const auto &[Path, Bytes] : Snapshot(Dir.Path)) {
    SCOPED_TRACE(Path);
    ASSERT_TRUE(Before.count(Path));
    EXPECT_EQ(Bytes.size(), Before.at(Path).size());
    const bool IsData = Path == FaultExe || Path == FaultSave;
    const bool IsJam = Path.find("GAMEJAMS") != std::string::npos;
    bool MayChange = false;
    switch (Then.Changed) {
    case NothingChanged:
      break;
    case DataOnly:
      MayChange = IsData;
      break;
    case AllButWilliams:
      MayChange = (IsData || IsJam) && Path != FaultWilliams;
      break;
    case Everything:
      MayChange = IsData || IsJam;
      break;
    case DataAndJamsButSave:
      MayChange = (IsData || IsJam) && Path != FaultSave;
      break;
    }
    if (!MayChange)
      EXPECT_TRUE(Bytes == Before.at(Path)) << "changed";
    else
      EXPECT_FALSE(Bytes == Before.at(Path)) << "not patched";
  }
}

// The messages the cases look for.
inline const std::string CarSetError = "Error Reading Car Set File!\n\n";
inline const std::string CarSetNotFound = "SET.GP2 - File Not Found!\n" + CarSetError;
inline const std::string CarSetDamaged = "SET.GP2 - File is Damaged!\n";
inline const std::string CarSetNotSupported = "SET.GP2 - Not a supported Quillon Car Set!\n";
inline const std::string ExeNotOpened = "Couldn't Open " + NativePath(FaultExe) + "!\n\n";
inline const std::string SaveNotOpened = "Couldn't Open " + NativePath(FaultSave) + "!\n\n";
inline const std::string WilliamsFailed = "Error Patching WILLIAMS.JAM!\n\n";
inline const std::string TyrrellPatched = "TYRRELL.JAM Patched!\n\n";

// A read-only file is made writable and patched.
inline const FaultOutcome PatchedAnyway = {.Status = 0, .Changed = Everything};
// A converter that cannot do its work fails every bitmap; the data patch stands.
inline const FaultOutcome ConverterFails = {
    .Messages = {WilliamsFailed, "Error Patching B2RTR.JAM!\n\n"}, .Changed = DataOnly};
// A converter that cannot run here is passed over, said with why; with none left the run is
// refused before anything is written.
inline const std::string NoConverterFix = NoConverterText + " and ";
inline const FaultOutcome ConverterPassedOver = {
    .Messages = {NativePath("./" + FaultConverter) + " cannot run here: ", NoConverterFix}};
