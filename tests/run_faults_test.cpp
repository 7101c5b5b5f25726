// run_faults_test.cpp - one thing wrong at a time, through velmora with gp2jam as converter
//
// For each of the car set, GP2.EXE, F1GSTATE.SAV, a JAM file and the converter: missing,
// read-only, truncated and of the wrong kind (unreadable to the user: run_faults_posix_test).
// Each case checks the exit status, the program's messages, that no temporary file is left and
// which files changed.
#include <gtest/gtest.h>

#include "support/fault_scene.h"
#include "support/jam_fixture.h"

namespace {
// Each test is a table that pairs a Breakage, a function that spoils one file in the scratch
// folder, with the FaultOutcome velmora should then give, and RunFaultCase plays the rows one at a
// time. Outcomes used by several tests come from the shared fixture; those built here name only
// the fields that matter to them, and the ones that expect success set Status to 0 themselves.
// Read-only files are expected to be patched like others.
const std::string &Set = FaultSet, &Exe = FaultExe, &Save = FaultSave, &Williams = FaultWilliams,
                  &Converter = FaultConverter;

TEST(FaultMatrix, CarSet) {
  const FaultOutcome NotFound = {.Messages = {CarSetNotFound}};
  // Two messages are expected: the particular reason, then the general car set error.
  const FaultOutcome Damaged = {.Messages = {CarSetDamaged, CarSetError}};
  const FaultOutcome NotSupported = {.Messages = {CarSetNotSupported, CarSetError}};
  // What is left of the file decides the message. With 3 bytes, or with a save file's content, it
  // is not taken for a car set at all; cut at 80 bytes, at 400000 or one byte before its end, it
  // is recognised but found damaged.
  const FaultCase Cases[] = {
      {.Name = "missing", .Break = Removed(Set), .Then = NotFound},
      {.Name = "read-only", .Break = ReadOnly(Set), .Then = PatchedAnyway},
      {.Name = "truncated to 3 bytes", .Break = CutTo(Set, 3), .Then = NotSupported},
      {.Name = "truncated inside its directory", .Break = CutTo(Set, 80), .Then = Damaged},
      {.Name = "truncated inside a bitmap", .Break = CutTo(Set, 400000), .Then = Damaged},
      {.Name = "one byte short", .Break = CutTo(Set, -1), .Then = Damaged},
      {.Name = "wrong kind", .Break = HoldingCopyOf(Set, Save), .Then = NotSupported},
  };
  for (const FaultCase &c : Cases)
    RunFaultCase(c);
}

TEST(FaultMatrix, GameExecutable) {
  // Both refusals end with the usage text; they differ in whether the file could be opened at all.
  const FaultOutcome NotOpened = {.Messages = {ExeNotOpened + UsageText}};
  const FaultOutcome Unsupported = {.Messages = {"Unsupported Game Version!\n\n" + UsageText}};
  // A cut executable gets the same answer as an unknown version, whether 0, 2000000 or 5671743
  // bytes are left.
  const FaultCase Cases[] = {
      {.Name = "missing", .Break = Removed(Exe), .Then = NotOpened},
      {.Name = "read-only", .Break = ReadOnly(Exe), .Then = PatchedAnyway},
      {.Name = "empty", .Break = CutTo(Exe, 0), .Then = Unsupported},
      {.Name = "truncated after the data", .Break = CutTo(Exe, 2'000'000), .Then = Unsupported},
      {.Name = "truncated inside the code", .Break = CutTo(Exe, 5671743), .Then = Unsupported},
      {.Name = "wrong version", .Break = Holding(Exe, BuildGameExe(-1, 8)), .Then = Unsupported},
  };
  for (const FaultCase &c : Cases)
    RunFaultCase(c);
}

TEST(FaultMatrix, SaveFile) {
  // A save file that cannot be used is reported and left alone; the rest is patched.
  const FaultOutcome Missing = {.Status = 0, .Messages = {SaveNotOpened}, .Changed = Everything};
  // Here the save file exists and must keep its bytes, so it is taken out of the files that
  // change; when it is missing there is nothing to take out.
  const FaultOutcome LeftAlone = {
      .Status = 0, .Messages = {SaveNotOpened}, .Changed = DataAndJamsButSave};
  // As long as the truncated case, 15000 bytes, but built whole at that length, so only its size
  // can rule it out.
  const Breakage ValidButShort = Holding(Save, BuildSaveFile(8, 15000));
  const FaultCase Cases[] = {
      {.Name = "missing", .Break = Removed(Save), .Then = Missing},
      {.Name = "read-only", .Break = ReadOnly(Save), .Then = PatchedAnyway},
      {.Name = "empty", .Break = CutTo(Save, 0), .Then = LeftAlone},
      {.Name = "truncated", .Break = CutTo(Save, 15000), .Then = LeftAlone},
      {.Name = "one byte short", .Break = CutTo(Save, -1), .Then = LeftAlone},
      {.Name = "whole but too short for the patch", .Break = ValidButShort, .Then = LeftAlone},
  };
  for (const FaultCase &c : Cases)
    RunFaultCase(c);
}

TEST(FaultMatrix, JamFile) {
  // The message for another team's JAM shows that the run went on after WILLIAMS.JAM failed.
  const FaultOutcome NotOpened = {.Messages = {"Couldn't Open WILLIAMS.JAM!\n\n", TyrrellPatched},
                                  .Changed = AllButWilliams};
  // The file opens, but its content is turned down, so the message differs from that of a missing
  // JAM.
  const FaultOutcome Refused = {.Messages = {WilliamsFailed}, .Changed = AllButWilliams};
  const FaultOutcome Patched = {
      .Status = 0, .Messages = {"WILLIAMS.JAM Patched!\n\n"}, .Changed = Everything};
  // The wrong kind is a well-formed JAM made for bitmap 14, not random bytes: being a valid JAM is
  // not enough.
  const FaultCase Cases[] = {
      {.Name = "missing", .Break = Removed(Williams), .Then = NotOpened},
      {.Name = "read-only", .Break = ReadOnly(Williams), .Then = Patched},
      {.Name = "empty", .Break = CutTo(Williams, 0), .Then = Refused},
      {.Name = "truncated", .Break = CutTo(Williams, 1000), .Then = Refused},
      {.Name = "one byte short", .Break = CutTo(Williams, -1), .Then = Refused},
      {.Name = "wrong kind", .Break = Holding(Williams, BuildGameJam(14, 3)), .Then = Refused},
  };
  for (const FaultCase &c : Cases)
    RunFaultCase(c);
}

TEST(FaultMatrix, Converter) {
  const Breakage NotRunnable = [](const ScratchDir &D) { MakeNotRunnable(D / Converter); };
  // The mode allows it to run, so the fault shows only when the system tries to start it.
  const Breakage NotAProgram = [](const ScratchDir &D) {
    WriteWholeFile(D / Converter, {'h', 'e', 'l', 'l', 'o', '\n'});
    SetMode(D / Converter, 0755);
  };
  // Puts the test converter in place of gp2jam, since it is the one that ends itself with the
  // signal named in the variable. The variable is set when the case is played, not when the table
  // is built, and stays set afterwards; as the last row, it reaches no other case.
  const Breakage Crashing = [](const ScratchDir &D) {
    WriteWholeFile(D / Converter, ReadWholeFile(TOOL_fake_gp2jam));
    SetEnv("FAKE_GP2JAM_SIGNAL", "11");
  };
  const FaultOutcome NoConverter = {.Messages = {NoConverterFix}};
  // A converter that is absent stops the run, one that cannot be run is passed over, and one that
  // starts and breaks counts as a failed conversion.
  const FaultCase Cases[] = {
      // Refused before the data patch, with the fix.
      {.Name = "missing", .Break = Removed(Converter), .Then = NoConverter},
      {.Name = "not runnable", .Break = NotRunnable, .Then = ConverterPassedOver},
      {.Name = "truncated", .Break = CutTo(Converter, 1000), .Then = ConverterFails},
      // Executable here, but no program: it does not start, and says why.
      {.Name = "not a program",
       .Break = NotAProgram,
       .Then = OnWindows ? ConverterPassedOver : ConverterFails},
      {.Name = "killed by a signal", .Break = Crashing, .Then = ConverterFails},
  };
  for (const FaultCase &c : Cases)
    RunFaultCase(c);
  // Has to follow the loop, because the last case sets the variable while it runs; left set, it
  // would carry over to later tests in this process.
  UnsetEnv("FAKE_GP2JAM_SIGNAL");
}
} // namespace
