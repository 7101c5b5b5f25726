// carset_fuzz.cpp - any car set file through identification, the data patch's plan and the
// pictures' BMPs, all on memory
//
// Each input is the car set file (its trailer taken as valid unless the length is a multiple of
// 7, as if it had been renewed, so the fuzzer reaches past the checksum). It is planned against
// a generated UK installation held in memory, the green fix on as the input chooses; no
// file is read or written. After each input: nothing is planned when the car set is refused;
// otherwise every run of the plan lies inside its file (which keeps its size), holds the bytes
// found there, and changes no byte that an export may not write (as the test support's own
// tables have it); the save file, patched, verifies its trailer; and each picture's BMP is whole
// as the converter reads it. The files on disk, the JAMs and the converter are carset_spawn's.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "artwork/convert.h"
#include "carset/checksum.h"
#include "carset/identify.h"
#include "fuzz/bmp_check.h"
#include "game/patch.h"
#include "support/carset_fixture.h"
#include "support/expected_image.h"
#include "support/install_fixture.h"
#include "support/run.h"

namespace {
void Check(bool Condition) {
  if (!Condition) std::abort();
}

// The installation's two game files, as generated, with the bytes an export may write.
struct Installation {
  std::vector<uint8_t> Exe, Save;
  const std::vector<uint8_t> ExeMask = ExpectedExeTargets(0, FixtureExeSizes[0]);
  const std::vector<uint8_t> SaveMask = ExpectedSaveTargets(FixtureSaveSize);
  Installation() {
    ScratchDir Dir;
    InstallRecipe Recipe;
    Recipe.Seed = 5;
    BuildInstallation(Dir.Path, Recipe);
    Exe = ReadWholeFile(Dir / "GP2.EXE");
    Save = ReadWholeFile(Dir / "F1GSTATE.SAV");
  }
};

// The run's messages would only cost time.
struct QuietReporter : Reporter {
  void Say(const std::string &) override {}
  void Print(const std::string &) override {}
  void Banner() override {}
  void Usage() override {}
};

// Every run inside the file, over the bytes there, changing only what Mask allows; with
// Patched, the file as the plan leaves it there (a copy of a few megabytes for GP2.EXE would
// cost more than the plan).
void CheckRuns(const GameFilePlan &File, const std::vector<uint8_t> &Original,
               const std::vector<uint8_t> &Mask, std::vector<uint8_t> *Patched) {
  Check(File.Error == 0);
  if (Patched) *Patched = Original;
  int64_t End = 0;
  for (const GameByteRun &Run : File.Runs) {
    Check(Run.Offset >= End && Run.New.size() == Run.Old.size());
    End = Run.Offset + static_cast<int64_t>(Run.New.size());
    Check(End <= static_cast<int64_t>(Original.size()));
    const size_t At = static_cast<size_t>(Run.Offset);
    Check(std::memcmp(Run.Old.data(), Original.data() + At, Run.Old.size()) == 0);
    for (size_t i = 0; i < Run.New.size(); ++i)
      if (Run.New[i] != Run.Old[i]) Check(Mask[At + i]);
    if (Patched) std::memcpy(Patched->data() + At, Run.New.data(), Run.New.size());
  }
}

void Plan(const CarSet &Set, CarSetReadResult Read, const uint8_t *Data, size_t Size) {
  static const Installation I;
  static std::vector<uint8_t> Patched, Bmp;
  QuietReporter Report;
  std::string Message;
  if (CheckAndGetCarSetVersion(Set, Read, &Message) == 0) return;

  InstallOptions Options;
  // On about one input in eight, as the input chooses: it passes over every pixel.
  Options.FixGreens = Size > 0 && ((Data[Size / 2] ^ Data[Size / 3] ^ Size) & 7) == 1;
  DataFiles Files;
  Check(DataFilesFromBytes("GP2", I.Exe, &I.Save, Report, Files) == 1 && Files.HasSave);
  DataPatch Patch;
  if (!PlanDataPatch(Set, Options, Files, Report, Patch)) {
    Check(Patch.Files.empty());
  } else {
    Check(Patch.Files.size() == 2);
    CheckRuns(Patch.Files[0], I.Exe, I.ExeMask, nullptr);
    CheckRuns(Patch.Files[1], I.Save, I.SaveMask, &Patched);
    CheckSumState State;
    CheckSumAdd(&State, Patched.data(), Patched.size() - 4);
    uint8_t Trailer[4];
    PutCheckSum(Trailer, State);
    Check(std::memcmp(Trailer, Patched.data() + Patched.size() - 4, 4) == 0);
  }

  const int Tyres = Set.DirectoryRead && Set.Directory.HasTyres;
  for (int Index = 0; Index < (Tyres ? BitmapCount : FirstTyreIndex); ++Index)
    if (BitmapFileBytes(Set, Index, Options.FixGreens, &Bmp)) CheckBmp(Bmp.data(), Bmp.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  // Kept from input to input: a fresh megabyte each time costs its page faults.
  static std::vector<uint8_t> Input;
  static CarSet Set;
  Input.assign(Data, Data + Size);
  CarSetReadResult Read = CarSetReadOk;
  if (Size >= 4 && Size % 7 != 0 && static_cast<int64_t>(Size) <= CarSetMaxBytes) {
    // As CarSetFromBytes reads it, its trailer taken as renewed: checking it would be the
    // longest part of the input's run.
    Set = CarSet{};
    Set.Path = "SET.GP2";
    Set.Bytes = std::move(Input);
    Set.Form = CarSetFormOf(Set.Bytes.data(), Set.Bytes.size());
    if (Set.Form == 0) Read = CarSetNotSupported;
    Set.TrailerValid = Set.Form != 0;
    Set.DirectoryRead = Set.Form != 0 && CarSetDirectoryOf(Set.Bytes, Set.Form, &Set.Directory);
  } else {
    Read = CarSetFromBytes("SET.GP2", std::move(Input), &Set);
  }
  Plan(Set, Read, Data, Size);
  Input = std::move(Set.Bytes);
  return 0;
}
